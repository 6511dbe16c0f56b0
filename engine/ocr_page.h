#pragma once
// The recognised page as the engine hands it over: Tesseract's word table
// (its "tsv" output) grouped into paragraphs and lines, written as a small
// UTF-8 HTML page with the page's picture.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/html_escape.h"

namespace vornel {

struct OcrParagraph {
  std::vector<std::string> lines;  // words joined by single blanks
};

// Splits text at a separator; an empty text gives one empty field.
inline std::vector<std::string_view> SplitFields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Reads Tesseract's tsv output. Word rows (level 5) carry page, block,
// paragraph and line numbers; a new block or paragraph starts a paragraph, a
// new line number a line. Rows of other levels, blank words and the header
// are skipped, so paragraphs and lines without words never appear.
inline std::vector<OcrParagraph> ParseTesseractTsv(std::string_view tsv) {
  enum Column { kLevel = 0, kPage = 1, kBlock = 2, kParagraph = 3, kLine = 4, kText = 11, kColumns = 12 };
  std::vector<OcrParagraph> paragraphs;
  std::string paragraphKey;
  std::string lineKey;
  for (std::string_view row : SplitFields(tsv, '\n')) {
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    const auto fields = SplitFields(row, '\t');
    if (fields.size() < kColumns || fields[kLevel] != "5") continue;
    std::string_view word = fields[kText];
    while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
    while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.remove_suffix(1);
    if (word.empty()) continue;

    std::string thisParagraph = std::string(fields[kPage]) + "/" + std::string(fields[kBlock]) + "/" +
                                std::string(fields[kParagraph]);
    std::string thisLine = thisParagraph + "/" + std::string(fields[kLine]);
    if (paragraphs.empty() || thisParagraph != paragraphKey) {
      paragraphs.emplace_back();
      paragraphKey = thisParagraph;
      lineKey.clear();
    }
    auto& lines = paragraphs.back().lines;
    if (lines.empty() || thisLine != lineKey) {
      lines.emplace_back();
      lineKey = thisLine;
    } else {
      lines.back() += ' ';
    }
    lines.back() += word;
  }
  return paragraphs;
}

// The page: one <p> per paragraph with its lines separated by <br>, then the
// picture (a name relative to the page's folder; empty for none).
inline std::string BuildPageHtml(std::string_view title, const std::vector<OcrParagraph>& paragraphs,
                                 std::string_view pictureName) {
  std::string html =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + EscapeHtml(title) +
      "</title>\n</head>\n<body>\n";
  for (const auto& paragraph : paragraphs) {
    html += "<p>";
    for (std::size_t i = 0; i < paragraph.lines.size(); ++i) {
      if (i > 0) html += "<br>\n";
      html += EscapeHtml(paragraph.lines[i]);
    }
    html += "</p>\n";
  }
  if (!pictureName.empty()) {
    html += "<div><img src=\"" + EscapeHtml(pictureName) + "\" alt=\"\"></div>\n";
  }
  html += "</body>\n</html>\n";
  return html;
}

}  // namespace vornel

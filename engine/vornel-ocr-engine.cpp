// The OCR engine adapter: recognises one scanned page with Tesseract and hands
// the result over the way the hot folder expects of its engine. It writes the
// page as "<base>.htm" (UTF-8, one <p> per paragraph, lines separated by <br>)
// with the page's picture "<base>_1.<ext>" beside it into the account's
// temporary folder, then opens the page through the system, which starts the
// relay while the ".htm" association is in force.
//
// Usage: vornel-ocr-engine [--lang LANGS] IMAGE
// LANGS are Tesseract's language names joined by "+"; without the option they
// come from VORNEL_OCR_LANG, else "eng+rus".

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/image_format.h"
#include "engine/ocr_page.h"
#include "files/find_files.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/open_document.h"
#include "platform/run_command.h"

namespace vornel {
namespace {

constexpr const char* kProgram = "vornel-ocr-engine";
constexpr const char* kDefaultLanguages = "eng+rus";
constexpr const char* kPagePrefix = "vornel-ocr-";

// The Windows engine this adapter stands in for was started with
//   "C:\FR8 8.0\FineOCR.exe" %ImgF%  /send WebBrowser
// and handed its page to the browser; here opening the page through the
// system plays the part of "/send WebBrowser".

struct Options {
  std::string languages;
  std::string image;
};

void Fail(const std::string& message) { std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str()); }

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "Usage: %s [--lang LANGS] IMAGE\n"
               "Recognises a scanned page (JPEG, TIFF, PNG or BMP) with Tesseract, writes it as\n"
               "an HTML page with its picture into the temporary folder ($TMPDIR, else /tmp)\n"
               "and opens the page through the system.\n"
               "LANGS: Tesseract language names joined by \"+\" (default: $VORNEL_OCR_LANG,\n"
               "else \"%s\").\n",
               kProgram, kDefaultLanguages);
}

// True when there is an image to recognise; otherwise exitCode holds the
// code to end with (0 after --help).
bool ParseOptions(int argc, char** argv, Options& options, int& exitCode) {
  const char* fromEnvironment = std::getenv("VORNEL_OCR_LANG");
  options.languages = fromEnvironment && *fromEnvironment ? fromEnvironment : kDefaultLanguages;
  bool optionsEnded = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      PrintUsage(stdout);
      exitCode = 0;
      return false;
    } else if (!optionsEnded && arg == "--lang") {
      if (i + 1 >= argc) {
        Fail("--lang needs a value");
        exitCode = 2;
        return false;
      }
      options.languages = argv[++i];
    } else if (!optionsEnded && arg.rfind("--lang=", 0) == 0) {
      options.languages = arg.substr(7);
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      Fail("unknown option " + arg);
      PrintUsage(stderr);
      exitCode = 2;
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 1 || positional[0].empty() || options.languages.empty()) {
    PrintUsage(stderr);
    exitCode = 2;
    return false;
  }
  options.image = positional[0];
  return true;
}

// Reads the first bytes of the image; the format tells whether it is a page
// the recogniser can take.
bool CheckImage(const std::string& path, ImageFormat& format, std::string& error) {
  if (DirectoryExists(path)) {
    error = "cannot read image \"" + path + "\": it is a folder";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read image \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  char head[kImageSignatureBytes + 2] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) {
    error = "cannot read image \"" + path + "\"";
    return false;
  }
  format = DetectImageFormat(std::string_view(head, got));
  if (format == ImageFormat::Unknown) {
    error = "cannot read image \"" + path + "\": not a JPEG, TIFF, PNG or BMP picture";
    return false;
  }
  return true;
}

// A program's messages on one line, for a one-line report.
std::string OneLine(const std::string& text) {
  std::string joined;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) joined += (joined.empty() ? "" : "; ") + line;
    start = end + 1;
  }
  return joined;
}

bool Recognise(const std::string& image, const std::string& languages, std::string& tsv, std::string& error) {
  // A relative name that starts with "-" would read as an option.
  const std::string imageArgument = image[0] == '/' ? image : "./" + image;
  // One page is too small to gain from Tesseract's OpenMP threads, and on a
  // busy machine their spinning costs more than it gives (see bench-ocr).
  std::vector<std::string> environment;
  if (!std::getenv("OMP_THREAD_LIMIT")) environment.push_back("OMP_THREAD_LIMIT=1");
  CommandResult result;
  if (!RunCommand({"tesseract", imageArgument, "stdout", "-l", languages, "tsv"}, 0, result, error, environment)) {
    return false;
  }
  if (result.exitCode != 0) {
    const std::string reason = OneLine(result.errors);
    error = "tesseract could not recognise \"" + image + "\"" +
            (result.exitCode < 0 ? std::string(" (ended by a signal)")
                                 : " (exit code " + std::to_string(result.exitCode) + ")") +
            (reason.empty() ? "" : ": " + reason);
    return false;
  }
  tsv = std::move(result.output);
  return true;
}

// The account's temporary folder with a trailing separator.
std::string TemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
  if (folder.back() != kPathSeparator) folder += kPathSeparator;
  return folder;
}

// Creates "<folder>vornel-ocr-XXXXXXXX.htm" that did not exist before and
// returns its path without the extension. Every base has the same length, so
// no page's base is the start of another page's picture names.
bool ReservePage(const std::string& folder, std::string& base, std::string& error) {
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<unsigned> digit(0, 15);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = kPagePrefix;
    for (int i = 0; i < 8; ++i) name += "0123456789abcdef"[digit(random)];
    const std::string candidate = folder + name;
    std::FILE* file = std::fopen((candidate + ".htm").c_str(), "wx");
    if (file) {
      std::fclose(file);
      base = candidate;
      return true;
    }
    if (errno != EEXIST) {
      error = "cannot create a page in \"" + folder + "\": " + std::strerror(errno);
      return false;
    }
  }
  error = "cannot find a free page name in \"" + folder + "\"";
  return false;
}

int Run(const Options& options) {
  std::string error;
  ImageFormat format = ImageFormat::Unknown;
  if (!CheckImage(options.image, format, error)) {
    Fail(error);
    return 1;
  }
  std::string tsv;
  if (!Recognise(options.image, options.languages, tsv, error)) {
    Fail(error);
    return 1;
  }

  std::string base;
  if (!ReservePage(TemporaryFolder(), base, error)) {
    Fail(error);
    return 1;
  }
  const std::string pagePath = base + ".htm";
  const std::string picturePath = base + "_1" + PictureExtension(format);
  auto discard = [&] {
    DeleteFileOnce(picturePath);
    DeleteFileOnce(pagePath);
  };
  if (!CopyFileOver(options.image, picturePath)) {
    Fail("cannot copy the picture to \"" + picturePath + "\"");
    discard();
    return 1;
  }
  const std::string html = BuildPageHtml(NamePart(options.image), ParseTesseractTsv(tsv), NamePart(picturePath));
  if (!WriteWholeFile(pagePath, html)) {
    Fail("cannot write the page \"" + pagePath + "\"");
    discard();
    return 1;
  }
  // Nobody else learns of a page that could not be opened, so it goes.
  if (!OpenDocument(pagePath)) {
    Fail("cannot open the page \"" + pagePath + "\" through the system");
    discard();
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace vornel

int main(int argc, char** argv) {
  vornel::Options options;
  int exitCode = 0;
  if (!vornel::ParseOptions(argc, argv, options, exitCode)) return exitCode;
  return vornel::Run(options);
}

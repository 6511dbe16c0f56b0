// Prints the text Vornel makes of an HTML page: the page is read as the
// pipeline reads it (LoadTextRetry) and converted with HtmlToText. The text
// is in the ANSI code page with CR LF line breaks, exactly as it is saved.

#include <cstdio>
#include <iostream>

#include "files/text_files.h"
#include "pipeline/headless_front_end.h"
#include "pipeline/html_to_text.h"
#include "platform/fs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vornel-html2text PAGE\n";
    return 2;
  }
  if (!vornel::FileExists(argv[1])) {
    std::cerr << "vornel-html2text: no such file: " << argv[1] << "\n";
    return 1;
  }
  vornel::HeadlessFrontEnd frontEnd;
  const std::string text = vornel::HtmlToText(frontEnd, vornel::LoadPageRetry(argv[1]));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

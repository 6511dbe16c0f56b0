// Prints the text Vornel makes of an HTML page: the page is read as the
// pipeline reads it (LoadPageRetry) and converted with ShowAndConvertPage. The text
// is in the ANSI code page with CR LF line breaks, exactly as it is saved.
// Given a TEXT_FILE, the text is saved there as the pipeline saves it
// (SaveTextRetry) instead of printed.

#include <cstdio>
#include <iostream>

#include "files/text_files.h"
#include "pipeline/headless_front_end.h"
#include "pipeline/html_to_text.h"
#include "platform/fs.h"

namespace {

// Shows no page, as the headless runner does: a window's page view is its
// own cost, not the conversion's.
class NoPageFrontEnd : public vornel::HeadlessFrontEnd {
 public:
  void ShowPage(const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: vornel-html2text PAGE [TEXT_FILE]\n";
    return 2;
  }
  if (!vornel::FileExists(argv[1])) {
    std::cerr << "vornel-html2text: no such file: " << argv[1] << "\n";
    return 1;
  }
  NoPageFrontEnd frontEnd;
  const std::string text = vornel::ShowAndConvertPage(frontEnd, vornel::LoadPageRetry(argv[1]));
  if (argc == 3) {
    if (vornel::SaveTextRetry(text, argv[2])) return 0;
    std::cerr << "vornel-html2text: cannot save " << argv[2] << "\n";
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

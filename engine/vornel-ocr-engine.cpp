// The OCR engine adapter: recognises a scanned image with Tesseract and hands
// the result over the way the hot folder expects of its engine. It reads
// every page of the image, cleans each page for recognition, writes the text
// as "<base>.htm" (UTF-8, one <p> per paragraph, lines separated by <br>,
// pages apart) with the image itself as the picture "<base>_1.<ext>" beside
// it into the account's temporary folder, then hands the page to the relay
// beside it ("Vornel" in its own folder), which tells the running copy. With
// --open it asks the system to open the page instead, which starts the relay
// while the ".htm" association is in force.
//
// Usage: vornel-ocr-engine [--lang LANGS] [--open] IMAGE
// LANGS are Tesseract's language names joined by "+"; without the option they
// come from VORNEL_OCR_LANG, else "eng+rus".

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/image_format.h"
#include "engine/ocr_page.h"
#include "engine/resident_engine.h"
#include "engine/scan/image_recognition.h"
#include "engine/scan/recogniser.h"
#include "files/find_files.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/open_document.h"
#include "platform/paths.h"
#include "platform/program_start.h"
#include "platform/run_command.h"
#include "platform/working_folder.h"

namespace vornel {
namespace {

constexpr const char* kProgram = "vornel-ocr-engine";
constexpr const char* kDefaultLanguages = "eng+rus";
constexpr const char* kPagePrefix = "vornel-ocr-";

// How long the relay may take to write "Flag.txt": it retries a locked file
// for about four seconds.
constexpr unsigned kRelayLimitMs = 30000;

// The Windows engine this adapter stands in for was started with
//   "C:\FR8 8.0\FineOCR.exe" %ImgF%  /send WebBrowser
// and handed its page to the browser through the ".htm" association. Being
// our own, this adapter hands its page straight to the relay; --open keeps
// the route through the system's opener.

struct Options {
  std::string languages;
  std::string image;
  bool openThroughSystem = false;
};

void Fail(const std::string& message) { WriteText(stderr, std::string(kProgram) + ": " + message + "\n"); }

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "Usage: %s [--lang LANGS] [--open] IMAGE\n"
               "Recognises a scanned image (JPEG, TIFF, PNG or BMP; every page of a TIFF) with\n"
               "Tesseract, writes the text as an HTML page with its picture into the temporary\n"
               "folder ($TMPDIR, else /tmp) and hands the page to the Vornel relay beside this\n"
               "program.\n"
               "--open: open the page through the system instead (the relay then gets it\n"
               "        through the \".htm\" association).\n"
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
  const std::vector<std::string> args = ProgramArguments(argc, argv);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      PrintUsage(stdout);
      exitCode = 0;
      return false;
    } else if (!optionsEnded && arg == "--lang") {
      if (i + 1 >= args.size()) {
        Fail("--lang needs a value");
        exitCode = 2;
        return false;
      }
      options.languages = args[++i];
    } else if (!optionsEnded && arg == "--open") {
      options.openThroughSystem = true;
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

// Recognises every page of the image, each cleaned first: the pages'
// paragraphs in order. Each paragraph is a <p> of its own, so a blank line
// stands between two pages as between two paragraphs. The resident engine
// of the runner's slot does it when there is one (no model load per image);
// otherwise, and whenever that fails, this process does.
bool RecognisePages(const Options& options, ImageFormat& format, std::vector<OcrParagraph>& paragraphs,
                    std::string& error) {
  std::vector<std::string> pageTables;
  if (!RecogniseThroughResidentEngine(ProgramFolder() + kProgram, options.languages, options.image, format,
                                      pageTables)) {
    Recogniser recogniser;
    if (!recogniser.Load(options.languages, error)) return false;
    if (!RecogniseImage(recogniser, options.image, format, pageTables, error)) return false;
  }
  for (const std::string& tsv : pageTables) {
    const auto pageParagraphs = ParseTesseractTsv(tsv);
    paragraphs.insert(paragraphs.end(), pageParagraphs.begin(), pageParagraphs.end());
  }
  return true;
}

// The account's temporary folder with a trailing separator.
std::string TemporaryFolder() {
  std::string folder = AccountTemporaryFolder();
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
    std::string reason;
    const NewFileResult created = CreateNewFile(candidate + ".htm", reason);
    if (created == NewFileResult::Created) {
      base = candidate;
      return true;
    }
    if (created == NewFileResult::Failed) {
      error = "cannot create a page in \"" + folder + "\": " + reason;
      return false;
    }
  }
  error = "cannot find a free page name in \"" + folder + "\"";
  return false;
}

// Hands the page to the relay beside this program, which writes its path
// into "Flag.txt" in the working folder for the running copy. The system's
// opener takes over where the relay cannot do that (no relay here, or a
// working folder this account may not write into, as under another account).
bool HandOver(const std::string& pagePath, bool openThroughSystem) {
  if (!openThroughSystem) {
    const std::string folder = ProgramFolder();
    const std::string relay = folder + ProgramExecutableName();
    std::string reason;
    if (!FileExists(relay)) {
      reason = "there is no relay \"" + relay + "\"";
    } else if (!FolderWritable(WorkingFolder())) {
      reason = "this account may not write into the working folder \"" + WorkingFolder() + "\"";
    } else {
      CommandResult result;
      if (RunCommand({relay, pagePath}, kRelayLimitMs, result, reason) && result.exitCode == 0) return true;
      if (reason.empty()) reason = "the relay \"" + relay + "\" failed";
    }
    Fail(reason + "; opening the page through the system instead");
  }
  return OpenDocument(pagePath);
}

int Run(const Options& options) {
  std::string error;
  ImageFormat format = ImageFormat::Unknown;
  std::vector<OcrParagraph> paragraphs;
  if (!RecognisePages(options, format, paragraphs, error)) {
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
  const std::string html = BuildPageHtml(NamePart(options.image), paragraphs, NamePart(picturePath));
  if (!WriteWholeFile(pagePath, html)) {
    Fail("cannot write the page \"" + pagePath + "\"");
    discard();
    return 1;
  }
  // Nobody else learns of a page that could not be handed over, so it goes.
  if (!HandOver(pagePath, options.openThroughSystem)) {
    Fail("cannot open the page \"" + pagePath + "\" through the system");
    discard();
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace vornel

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], vornel::kResidentEngineOption) == 0) {
    return vornel::ServeAsResidentEngine(argv[2]);
  }
  vornel::Options options;
  int exitCode = 0;
  if (!vornel::ParseOptions(argc, argv, options, exitCode)) return exitCode;
  return vornel::Run(options);
}

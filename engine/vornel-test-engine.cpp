// A stand-in OCR engine for tests and benchmarks. It behaves like a real
// engine towards the program: it writes a result page (".htm") with optional
// pictures into the account's temporary folder and asks the system to open
// the page, which hands it to the relay. Its text is derived from the image
// so that tests can check what arrives:
//   "Page of " + image file name, then the image's first line when that is text.
//
// Usage: vornel-test-engine IMAGE
// Knobs (environment):
//   VORNEL_TEST_ENGINE_MODE      instant (default) | delay | never | crash | hang
//   VORNEL_TEST_ENGINE_DELAY_MS  delay before the page is opened ("delay"), or
//                                how long "hang" lasts (default 60000)
//   VORNEL_TEST_ENGINE_PICTURES  number of pictures written beside the page
//   VORNEL_TEST_ENGINE_ARGLOG    file to which every argument received is
//                                appended, one per line, then an empty line
//   VORNEL_TEST_ENGINE_BESIDE    "1": the page is written beside the image,
//                                named after it (scan1.png -> scan1.htm)
//   VORNEL_TEST_ENGINE_WAIT_FOR  a file: the engine writes its page only once
//                                it exists (60 s at the most), so that a test
//                                can act while the engine is sure to work
// An image whose first line is "delay N" is handed over after N ms whatever
// the mode, so that one run of a pass can be late and the next on time;
// "detached delay N" does the same from a process that has left the engine's
// session (as a desktop's opener would hand it over); "slow N" makes the
// engine itself work N ms before it writes and hands over its page, keeping
// its batch waiting; one whose first line is "empty page" gets a page of no
// bytes.
// "late page N": a helper that has left the engine's session writes the
// page and hands it over N ms after the engine ended.
// "--open-after MS PAGE" and "--write-after MS PAGE" are its own later
// hand-overs, where a system has no fork to do them from.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/html_escape.h"
#include "engine/test_engine_process.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/open_document.h"
#include "platform/paths.h"

namespace {

using vornel::EscapeHtml;

std::string Environment(const char* name, const std::string& fallback = {}) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

long EnvironmentNumber(const char* name, long fallback) {
  const std::string value = Environment(name);
  return value.empty() ? fallback : std::strtol(value.c_str(), nullptr, 10);
}

void SleepMs(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string NamePart(const std::string& path) {
  const auto slash = path.find_last_of(vornel::kPathDelimiters);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The image's first line when the image is a text file (tests write text
// into their "images"), else nothing.
std::string FirstTextLine(const std::string& bytes) {
  const std::string line = bytes.substr(0, bytes.find_first_of("\r\n"));
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t') return {};
  }
  return line;
}

void LogArguments(const std::vector<std::string>& arguments) {
  const std::string logPath = Environment("VORNEL_TEST_ENGINE_ARGLOG");
  if (logPath.empty()) return;
  std::ofstream log(logPath, std::ios::binary | std::ios::app);
  for (std::size_t i = 1; i < arguments.size(); ++i) log << arguments[i] << '\n';
  log << '\n';
}

// Through the platform layer, which takes a name of any characters and
// length.
bool WriteBytes(const std::string& path, const std::string& bytes) {
  return vornel::WriteWholeFile(path, bytes);
}

// The image's own name: a batch file may have handed over its 8.3 alias.
std::string LongName(const std::string& path) {
  std::string longPath;
  vornel::SystemErrorInfo error;
  return vornel::LongPathName(path, longPath, error) ? longPath : path;
}

bool Open(const std::string& page) {
  if (vornel::OpenDocument(page)) return true;
  std::fprintf(stderr, "vornel-test-engine: cannot open %s\n", page.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = vornel::test_engine::Arguments(argc, argv);
  if (arguments.size() == 4 && arguments[1] == "--open-after") {
    SleepMs(std::strtol(arguments[2].c_str(), nullptr, 10));
    return Open(arguments[3]) ? 0 : 1;
  }
  if (arguments.size() == 4 && arguments[1] == "--write-after") {
    SleepMs(std::strtol(arguments[2].c_str(), nullptr, 10));
    std::string html;
    const std::string kept = arguments[3] + ".later";
    if (!vornel::ReadWholeFile(kept, html) || !WriteBytes(arguments[3], html)) return 1;
    vornel::DeleteFileOnce(kept);
    return Open(arguments[3]) ? 0 : 1;
  }
  LogArguments(arguments);
  if (arguments.size() < 2) {
    std::fprintf(stderr, "usage: vornel-test-engine IMAGE\n");
    return 2;
  }
  std::string mode = Environment("VORNEL_TEST_ENGINE_MODE", "instant");
  long delayMs = EnvironmentNumber("VORNEL_TEST_ENGINE_DELAY_MS", 60000);
  if (mode == "crash") std::abort();
  if (mode == "hang") {
    vornel::test_engine::HangWhileParentLives(delayMs);
    return 0;
  }

  const std::string imagePath = LongName(arguments[1]);
  std::string bytes;
  if (!vornel::ReadWholeFile(imagePath, bytes)) {
    std::fprintf(stderr, "vornel-test-engine: cannot read %s\n", imagePath.c_str());
    return 2;
  }

  const std::string folder = vornel::AccountTemporaryFolder() + vornel::kPathSeparator;
  std::string base = folder + "FR" + std::to_string(vornel::test_engine::ProcessId());
  if (Environment("VORNEL_TEST_ENGINE_BESIDE") == "1") base = imagePath.substr(0, imagePath.find_last_of('.'));
  const std::string page = base + ".htm";

  std::string html = "<html><head><meta charset=\"utf-8\"><title>Vornel test page</title></head><body>\n";
  html += "<p>Page of " + EscapeHtml(NamePart(imagePath)) + "</p>\n";
  const std::string firstLine = FirstTextLine(bytes);
  bool detached = false;
  bool late = false;
  if (firstLine.rfind("late page ", 0) == 0) {
    late = true;
    delayMs = std::strtol(firstLine.c_str() + 10, nullptr, 10);
  } else if (firstLine.rfind("detached delay ", 0) == 0) {
    mode = "delay";
    detached = true;
    delayMs = std::strtol(firstLine.c_str() + 15, nullptr, 10);
  } else if (firstLine.rfind("delay ", 0) == 0) {
    mode = "delay";
    delayMs = std::strtol(firstLine.c_str() + 6, nullptr, 10);
  } else if (firstLine.rfind("slow ", 0) == 0) {
    // Works in the foreground, so its batch waits for it.
    SleepMs(std::strtol(firstLine.c_str() + 5, nullptr, 10));
  }
  if (!firstLine.empty()) html += "<p>" + EscapeHtml(firstLine) + "</p>\n";
  const long pictures = EnvironmentNumber("VORNEL_TEST_ENGINE_PICTURES", 0);
  for (long i = 1; i <= pictures; ++i) {
    const std::string picture = "_" + std::to_string(i) + ".png";
    if (!WriteBytes(base + picture, "picture " + std::to_string(i) + "\n")) {
      std::fprintf(stderr, "vornel-test-engine: cannot write %s%s\n", base.c_str(), picture.c_str());
      return 1;
    }
    html += "<img src=\"" + EscapeHtml(NamePart(base) + picture) + "\">\n";
  }
  html += "</body></html>\n";
  if (firstLine == "empty page") html.clear();
  const std::string waitFor = Environment("VORNEL_TEST_ENGINE_WAIT_FOR");
  for (int waited = 0; !waitFor.empty() && !vornel::FileExists(waitFor) && waited < 60000; waited += 20) SleepMs(20);
  if (late) return vornel::test_engine::WriteAndOpenLater(page, html, delayMs) ? 0 : 1;
  if (!WriteBytes(page, html)) {
    std::fprintf(stderr, "vornel-test-engine: cannot write %s\n", page.c_str());
    return 1;
  }

  if (mode == "never") return 0;
  if (mode == "delay") {
    // The hand-off comes after the engine's run has ended, as some engines do.
    return vornel::test_engine::OpenLater(page, delayMs, detached) || Open(page) ? 0 : 1;
  }
  return Open(page) ? 0 : 1;
}

/*
 * Builds a sandbox for each OCR test and the helpers that run children inside it. SetUp installs
 * the programs and creates every folder that Run's environment names. It then registers the .htm
 * association through FTYPE and ASSOC, and because it runs those through Run, it must set tmp
 * first. Run wraps each command in env, which removes the display and OCR-language variables and
 * points HOME, XDG_* and TMPDIR into root. RenderPage draws test pages with the convert command,
 * and TempFiles lists what children left in tmp.
 */
#include "tests/ocr/ocr_fixture.h"

#include <algorithm>
#include <filesystem>

namespace vornel::test {

namespace fs = std::filesystem;

void OcrProgramFixture::SetUp() {
  programs = InstallPrograms(root / "programs", {"Vornel", "FTYPE", "ASSOC", "vornel-ocr-engine", "vornel-watch"});
  // Both are set before the first Run below, which passes tmp as TMPDIR.
  hot = root / "hot";
  tmp = root / "tmp";
  // Every folder that Run's environment names must exist before a child starts.
  for (const char* folder : {"hot", "tmp", "home", "config", "data", "cache", "system-data"}) {
    fs::create_directories(root / folder);
  }
  // (1) and (3): our file type opens with the relay, and ".htm" opens with it.
  const CommandResult ftype = Run({programs + "FTYPE", "HtmForVornel=" + programs + "Vornel", "%1"});
  // A fatal failure here ends SetUp, and googletest then skips the test body.
  ASSERT_EQ(ftype.exitCode, 0) << ftype.errors;
  const CommandResult assoc = Run({programs + "ASSOC", ".htm=HtmForVornel"});
  ASSERT_EQ(assoc.exitCode, 0) << assoc.errors;
}

CommandResult OcrProgramFixture::Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                                     unsigned limitMs) {
  // env -u hides the display and OCR-language variables from children. The assignments move every
  // per-user folder into root and fix the locale to C.UTF-8.
  std::vector<std::string> command = {"env",
                                      "-u", "DISPLAY",
                                      "-u", "WAYLAND_DISPLAY",
                                      "-u", "VORNEL_OCR_LANG",
                                      "HOME=" + (root / "home"),
                                      "XDG_CONFIG_HOME=" + (root / "config"),
                                      "XDG_DATA_HOME=" + (root / "data"),
                                      "XDG_CACHE_HOME=" + (root / "cache"),
                                      "XDG_DATA_DIRS=" + (root / "system-data"),
                                      "TMPDIR=" + tmp,
                                      "LC_ALL=C.UTF-8"};
  // extraEnv comes after the fixed entries, so env applies it later and it overrides a fixed
  // variable of the same name. argv follows, since env runs the first argument that is not an
  // assignment.
  command.insert(command.end(), extraEnv.begin(), extraEnv.end());
  command.insert(command.end(), argv.begin(), argv.end());
  CommandResult result;
  std::string error;
  // EXPECT rather than ASSERT, because this function returns a value; the result is returned even
  // when the command could not start.
  EXPECT_TRUE(RunCommand(command, limitMs, result, error)) << error;
  // A timeout fails the test, but the partial result is still returned.
  EXPECT_FALSE(result.timedOut) << argv[0] << " outlived " << limitMs << " ms";
  return result;
}

void OcrProgramFixture::RenderPage(const std::string& text, const std::string& path) {
  const std::string extension = fs::path(path).extension().string();
  // 12-point DejaVu Sans at 300 dpi, black on white, with a 60-pixel white border; label: draws
  // each "\n" as a new line.
  std::vector<std::string> argv = {"convert", "-density", "300", "-units", "PixelsPerInch",
                                   "-background", "white", "-fill", "black", "-font", "DejaVu-Sans",
                                   "-pointsize", "12", "label:" + text,
                                   "-bordercolor", "white", "-border", "60",
                                   "-alpha", "remove", "-alpha", "off", "-type", "Grayscale", "-depth", "8"};
  // A grey page without transparency, 8 bits deep and an uncompressed BMP,
  // as scanners write them (Tesseract's image library reads neither 16-bit
  // TIFF text nor BMP with an alpha channel); JPEG gets visible compression.
  if (extension == ".bmp") argv.insert(argv.end(), {"-compress", "None"});
  if (extension == ".jpg") argv.insert(argv.end(), {"-quality", "75"});
  // The output path goes last, after all the format options.
  argv.push_back(path);
  CommandResult result;
  std::string error;
  // Renders are given 60 seconds.
  ASSERT_TRUE(RunCommand(argv, 60000, result, error)) << error;
  ASSERT_EQ(result.exitCode, 0) << "convert failed for " << path << ": " << result.errors;
}

std::vector<std::string> OcrProgramFixture::TempFiles() const {
  std::vector<std::string> names;
  // Names only, sorted, so tests can compare lists whatever the directory order.
  for (const auto& entry : fs::directory_iterator(tmp)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Splits on LF and drops one CR before it, so CRLF text works. Lines holding only spaces or tabs
// are skipped.
std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // start may reach text.size(), so the text after the last LF is seen; for "a\n" that final piece
  // is empty and is skipped.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace vornel::test

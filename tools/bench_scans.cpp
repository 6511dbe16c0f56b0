/*
 * Builds a throwaway folder tree under the system's temporary directory for the OCR benchmarks,
 * renders test scans into its hot folder with ImageMagick's convert, and runs programs inside it.
 * PrepareScanSetup must come first: it fills the ScanSetup paths (root, programs, hot, tmp) that
 * every other function reads. RenderScans and RenderDegradedScans then write pages,
 * WriteEngineSettings writes ops.txt beside the copied programs, and RunInSetup runs a command
 * with home, XDG and temporary folders pointed into the tree. RemoveEnginePages clears engine
 * leftovers between runs, and the destructor deletes the whole tree.
 */
#include "tools/bench_scans.h"

#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/shell.h"

namespace vornel::bench {
namespace {

namespace fs = std::filesystem;

// Two five-line texts, English and Russian, chosen by page % 2 so that consecutive pages alternate
// languages; the same strings feed convert's label: and -annotate text.
const char* const kLabels[] = {
    "The quick brown fox jumps over the lazy dog.\n"
    "Scanned pages arrive in the hot folder one by one,\n"
    "and each of them is recognised into a plain text file\n"
    "that is written beside the image under the same name.\n"
    "Invoice 2041 was paid on 14 March for 385 pounds.",
    "Съешь же ещё этих мягких французских булок, да выпей чаю.\n"
    "Сканированные страницы попадают в горячую папку\n"
    "одна за другой, и каждая из них распознаётся\n"
    "в обычный текстовый файл рядом с изображением.\n"
    "Счёт 2041 оплачен 14 марта на сумму 385 рублей.",
};
// Indexed by i % 4; convert picks the output format from the file's extension.
const char* const kExtensions[] = {".png", ".tif", ".jpg", ".bmp"};

// Twenty-five lines of a letter: the label's lines over and over.
std::string HalfSheetText(int page) {
  std::string text;
  for (int block = 0; block < 5; ++block) {
    // For example, page 3 gives 3 % 2 = 1, the Russian text.
    text += kLabels[page % 2];
    // The labels have no trailing newline, so without this the last line of one block would run
    // into the first line of the next.
    text += "\n";
  }
  return text;
}

}  // namespace

// Uses the error_code overload so that a failed removal cannot throw from a destructor; root is
// empty when PrepareScanSetup never ran, and then nothing is removed.
ScanSetup::~ScanSetup() {
  std::error_code ec;
  if (!root.empty()) fs::remove_all(root, ec);
}

bool PrepareScanSetup(ScanSetup& setup, const std::vector<std::string>& programs, const std::string& programFolder) {
  // Either folder must end with a separator, because program names are appended to it directly.
  const std::string from = programFolder.empty() ? ProgramFolder() : programFolder;
  std::error_code ec;
  // The random number keeps runs of the same tool apart, for example tool "ocr" gives a folder
  // named vornel-ocr- followed by the number.
  setup.root = (fs::temp_directory_path() / ("vornel-" + setup.tool + "-" + std::to_string(std::random_device()())))
                   .string();
  // Clears any tree left under the same name before the folders are made.
  fs::remove_all(setup.root, ec);
  // These folders are the ones RunInSetup points HOME, the XDG variables and TMPDIR at;
  // create_directories is called without an error_code here, so a failure throws.
  for (const char* folder : {"programs", "hot", "tmp", "home", "config", "data", "cache", "system-data"}) {
    fs::create_directories(setup.root + "/" + folder);
  }
  // The trailing slash lets later code append a file name directly, as in programs + "ops.txt".
  setup.programs = setup.root + "/programs/";
  setup.hot = setup.root + "/hot";
  setup.tmp = setup.root + "/tmp";
  for (const std::string& program : programs) {
    // A failed copy returns false with root already set, so the destructor still removes the
    // partial tree.
    fs::copy_file(from + program, setup.programs + program, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "%s: cannot copy %s from %s (build everything first): %s\n", setup.tool.c_str(),
                   program.c_str(), from.c_str(), ec.message().c_str());
      return false;
    }
  }
  return true;
}

namespace {

// Runs ImageMagick's convert with argv; false, with a line on standard
// error, when it fails.
bool Convert(const ScanSetup& setup, const std::vector<std::string>& argv) {
  CommandResult result;
  std::string error;
  if (RunCommand(argv, 60000, result, error) && result.exitCode == 0) return true;
  // Prints both the run error and convert's standard error, since either may be the one that is
  // set.
  std::fprintf(stderr, "%s: convert failed: %s%s\n", setup.tool.c_str(), error.c_str(), result.errors.c_str());
  return false;
}

}  // namespace

bool RenderScans(const ScanSetup& setup, int count, PageShape shape, std::vector<std::string>& images) {
  for (int i = 0; i < count; ++i) {
    char name[32];
    // Numbered from 1: i = 0 gives page01 and i = 10 gives page11.
    std::snprintf(name, sizeof name, "page%02d", i + 1);
    // i = 0..4 gives .png, .tif, .jpg, .bmp, then .png again.
    const std::string extension = kExtensions[i % 4];
    const std::string image = setup.hot + "/" + name + extension;
    std::vector<std::string> argv = {"convert"};
    // A label canvas is sized to its text plus a 60-pixel white border; the half sheet is a fixed
    // white canvas with the text drawn at offset +120+120.
    if (shape == PageShape::Label) {
      argv.insert(argv.end(), {"-density", "300", "-units", "PixelsPerInch", "-background", "white", "-fill", "black",
                               "-font", "DejaVu-Sans", "-pointsize", "12", std::string("label:") + kLabels[i % 2],
                               "-bordercolor", "white", "-border", "60"});
    } else {
      // Half an A4 sheet at 300 dpi, the text from its top left corner.
      argv.insert(argv.end(), {"-size", "2480x1754", "xc:white", "-density", "300", "-units", "PixelsPerInch",
                               "-fill", "black", "-font", "DejaVu-Sans", "-pointsize", "12", "-annotate",
                               "+120+120", HalfSheetText(i)});
    }
    // Both shapes end with alpha flattened and 8-bit greyscale, so every format carries the same
    // pixel form.
    argv.insert(argv.end(), {"-alpha", "remove", "-alpha", "off", "-type", "Grayscale", "-depth", "8"});
    // BMP pages are written uncompressed.
    if (extension == ".bmp") argv.insert(argv.end(), {"-compress", "None"});
    argv.push_back(image);
    // Stops at the first failure; images keeps the pages rendered before it.
    if (!Convert(setup, argv)) return false;
    images.push_back(image);
  }
  return true;
}

const std::vector<DegradedPage>& DegradedPages() {
  // Built once on first call and never changed; the order fixes the numbering in
  // RenderDegradedScans, so entry 0 becomes degraded01.png.
  static const std::vector<DegradedPage> pages = {
      {"clean", "white", "black", 300, {}},
      {"dark grey text on grey paper, colour speckle", "#a0a0a0", "#484848", 300,
       {"-type", "TrueColor", "-attenuate", "0.6", "+noise", "Impulse"}},
      {"speckle on white paper", "white", "black", 300, {"-attenuate", "0.5", "+noise", "Impulse"}},
      {"yellowed paper", "#e6d9a8", "#3a3020", 300, {"-type", "TrueColor"}},
      {"low contrast", "#c0c0c0", "#8a8a8a", 300, {}},
      {"skew 2 degrees", "white", "black", 300, {"-background", "white", "-rotate", "2"}},
      {"skew 5 degrees", "white", "black", 300, {"-background", "white", "-rotate", "-5"}},
      {"150 dpi", "white", "black", 150, {}},
      {"200 dpi, grey paper", "#d0d0d0", "#202020", 200, {}},
  };
  return pages;
}

bool RenderDegradedScans(const ScanSetup& setup, std::vector<std::string>& images, std::vector<std::string>& names) {
  const std::vector<DegradedPage>& pages = DegradedPages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const DegradedPage& page = pages[i];
    char name[48];
    std::snprintf(name, sizeof name, "degraded%02d.png", static_cast<int>(i) + 1);
    const std::string image = setup.hot + "/" + name;
    // The border is dpi / 5 pixels, keeping the margin a fifth of an inch: 300 dpi gives 60, 200
    // gives 40, 150 gives 30. The paper colour fills both the background and the border.
    std::vector<std::string> argv = {"convert", "-density", std::to_string(page.dpi), "-units", "PixelsPerInch",
                                     "-background", page.paper, "-fill", page.ink, "-font", "DejaVu-Sans",
                                     "-pointsize", "12", std::string("label:") + HalfSheetText(0),
                                     "-bordercolor", page.paper, "-border", std::to_string(page.dpi / 5),
                                     "-alpha", "off"};
    // Degrading options come after the rendering options and before the output name, so they act
    // on the finished page.
    argv.insert(argv.end(), page.degrade.begin(), page.degrade.end());
    argv.push_back(image);
    if (!Convert(setup, argv)) return false;
    images.push_back(image);
    // names runs parallel to images: the same index describes the same page.
    names.push_back(page.name);
  }
  return true;
}

bool RunInSetup(const ScanSetup& setup, const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                CommandResult& result) {
  // env -u removes both display variables; the assignments send home, XDG and temporary data into
  // the setup's folders and fix the locale.
  std::vector<std::string> command = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                      "HOME=" + setup.root + "/home",
                                      "XDG_CONFIG_HOME=" + setup.root + "/config",
                                      "XDG_DATA_HOME=" + setup.root + "/data",
                                      "XDG_CACHE_HOME=" + setup.root + "/cache",
                                      "XDG_DATA_DIRS=" + setup.root + "/system-data",
                                      "TMPDIR=" + setup.tmp, "LC_ALL=C.UTF-8"};
  // extraEnv entries must be NAME=VALUE; they follow the defaults, so a variable of the same name
  // is assigned last.
  command.insert(command.end(), extraEnv.begin(), extraEnv.end());
  command.insert(command.end(), argv.begin(), argv.end());
  std::string error;
  // A command that cannot be started and one that exits non-zero are reported separately.
  if (!RunCommand(command, 1800000, result, error)) {
    std::fprintf(stderr, "%s: %s\n", setup.tool.c_str(), error.c_str());
    return false;
  }
  if (result.exitCode != 0) {
    // argv must not be empty, since its first element names the program in the message.
    std::fprintf(stderr, "%s: %s failed (%d):\n%s%s\n", setup.tool.c_str(), argv[0].c_str(), result.exitCode,
                 result.output.c_str(), result.errors.c_str());
    return false;
  }
  return true;
}

bool WriteEngineSettings(const ScanSetup& setup, const std::vector<std::string>& extraLines) {
  // The engine command a new user finds: the out-of-the-box engine beside
  // the program, quoted as the settings' default is.
  std::string ops = "EditDirImg.Text=" + setup.hot + "\r\nEditCmdFR.Text=" +
                    QuoteArgument(setup.programs + "vornel-ocr-engine").value_or("") +
                    " %ImgF%\r\nEditPathSaveHtml.Text=\r\nCheckBoxDelImg.Checked=0\r\n"
                    "CBoxSaveHtml.Checked=0\r\nCkBoxDivDir.Checked=0\r\nCBoxTestDirPage.Checked=0\r\n"
                    "SpinEditMaxWait.Value=600\r\nEditDomain.Text=\r\nEditUserName.Text=\r\n"
                    "EditPassword.Text=\r\n";
  // Extra lines come after the defaults.
  for (const std::string& line : extraLines) ops += line + "\r\n";
  return WriteWholeFile(setup.programs + "ops.txt", ops);
}

void RemoveEnginePages(const ScanSetup& setup) {
  std::error_code ec;
  // With the error_code overload a missing folder yields an empty loop; every entry of tmp is
  // removed, files and folders alike.
  for (const auto& entry : fs::directory_iterator(setup.tmp, ec)) fs::remove_all(entry.path(), ec);
  for (const auto& entry : fs::directory_iterator(setup.programs, ec)) {
    const std::string name = entry.path().filename().string();
    // Removes files in programs whose names start with "Flag" and end in ".txt": "Flag1.txt" goes,
    // "ops.txt" stays. The size check keeps substr in range.
    if (name.rfind("Flag", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".txt") fs::remove(entry.path(), ec);
  }
}

}  // namespace vornel::bench

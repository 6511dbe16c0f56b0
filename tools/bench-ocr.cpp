// Benchmark: 20 scanned pages through the whole program (vornel-watch --once
// with the Tesseract adapter, the system opener and the relay), the time per
// page split into the engine's time (tesseract alone on the same pages) and
// the program's own overhead (the rest). The adapter alone is timed too, to
// show where the overhead goes.
//
// Run from the build's program folder after a full build:
//   build/bin/bench-ocr [PAGES]
// Needs ImageMagick's convert and the DejaVu fonts (both in setup.sh).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/run_command.h"
#include "platform/shell.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kPages[] = {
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
const char* const kExtensions[] = {".png", ".tif", ".jpg", ".bmp"};

struct Setup {
  std::string root;
  std::string programs;  // with a trailing separator
  std::string hot;
  std::string tmp;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs argv in the benchmark's isolated environment: own HOME, XDG folders and
// TMPDIR, no display (so the opener uses the user's mailcap), UTF-8 text.
bool Run(const Setup& setup, const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
         vornel::CommandResult& result) {
  std::vector<std::string> command = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                      "HOME=" + setup.root + "/home",
                                      "XDG_CONFIG_HOME=" + setup.root + "/config",
                                      "XDG_DATA_HOME=" + setup.root + "/data",
                                      "XDG_CACHE_HOME=" + setup.root + "/cache",
                                      "XDG_DATA_DIRS=" + setup.root + "/system-data",
                                      "TMPDIR=" + setup.tmp, "LC_ALL=C.UTF-8"};
  command.insert(command.end(), extraEnv.begin(), extraEnv.end());
  command.insert(command.end(), argv.begin(), argv.end());
  std::string error;
  if (!vornel::RunCommand(command, 600000, result, error)) {
    std::fprintf(stderr, "bench-ocr: %s\n", error.c_str());
    return false;
  }
  if (result.exitCode != 0) {
    std::fprintf(stderr, "bench-ocr: %s failed (%d):\n%s%s\n", argv[0].c_str(), result.exitCode, result.output.c_str(),
                 result.errors.c_str());
    return false;
  }
  return true;
}

bool Prepare(Setup& setup, int pages, std::vector<std::string>& images) {
  std::error_code ec;
  setup.root = (fs::temp_directory_path() / ("vornel-bench-ocr-" + std::to_string(std::random_device()()))).string();
  fs::remove_all(setup.root, ec);
  for (const char* folder : {"programs", "hot", "tmp", "home", "config", "data", "cache", "system-data"}) {
    fs::create_directories(setup.root + "/" + folder);
  }
  setup.programs = setup.root + "/programs/";
  setup.hot = setup.root + "/hot";
  setup.tmp = setup.root + "/tmp";
  for (const char* program : {"Vornel", "FTYPE", "ASSOC", "vornel-ocr-engine", "vornel-watch"}) {
    fs::copy_file(vornel::ProgramFolder() + program, setup.programs + program, fs::copy_options::overwrite_existing,
                  ec);
    if (ec) {
      std::fprintf(stderr, "bench-ocr: cannot copy %s from %s (build everything first): %s\n", program,
                   vornel::ProgramFolder().c_str(), ec.message().c_str());
      return false;
    }
  }
  vornel::CommandResult result;
  if (!Run(setup, {setup.programs + "FTYPE", "HtmForVornel=" + setup.programs + "Vornel", "%1"}, {}, result) ||
      !Run(setup, {setup.programs + "ASSOC", ".htm=HtmForVornel"}, {}, result)) {
    return false;
  }
  for (int i = 0; i < pages; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "page%02d", i + 1);
    const std::string image = setup.hot + "/" + name + kExtensions[i % 4];
    std::vector<std::string> argv = {"convert", "-density", "300", "-units", "PixelsPerInch", "-background", "white",
                                     "-fill", "black", "-font", "DejaVu-Sans", "-pointsize", "12",
                                     std::string("label:") + kPages[i % 2], "-bordercolor", "white", "-border", "60",
                                     "-alpha", "remove", "-alpha", "off", "-type", "Grayscale", "-depth", "8"};
    if (kExtensions[i % 4] == std::string(".bmp")) argv.insert(argv.end(), {"-compress", "None"});
    argv.push_back(image);
    std::string error;
    if (!vornel::RunCommand(argv, 60000, result, error) || result.exitCode != 0) {
      std::fprintf(stderr, "bench-ocr: convert failed: %s%s\n", error.c_str(), result.errors.c_str());
      return false;
    }
    images.push_back(image);
  }
  return true;
}

struct Figures {
  std::vector<double> perPage;
  double total = 0;
};

void Add(Figures& figures, double seconds) {
  figures.perPage.push_back(seconds);
  figures.total += seconds;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Print(const char* what, const Figures& figures, int pages) {
  std::printf("  %-44s %7.3f s/page mean  %7.3f s median  %7.2f s total\n", what, figures.total / pages,
              Median(figures.perPage), figures.total);
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  Setup setup;
  std::vector<std::string> images;
  if (!Prepare(setup, pages, images)) return 1;
  vornel::CommandResult result;

  // The engine alone, as the adapter runs it (one OpenMP thread), and with
  // Tesseract's own default for comparison.
  Figures engine;
  Figures engineDefaultThreads;
  for (const auto& image : images) {
    auto start = Clock::now();
    if (!Run(setup, {"tesseract", image, "stdout", "-l", "eng+rus", "tsv"}, {"OMP_THREAD_LIMIT=1"}, result)) return 1;
    Add(engine, Seconds(Clock::now() - start));
    start = Clock::now();
    if (!Run(setup, {"env", "-u", "OMP_THREAD_LIMIT", "tesseract", image, "stdout", "-l", "eng+rus", "tsv"}, {},
             result)) {
      return 1;
    }
    Add(engineDefaultThreads, Seconds(Clock::now() - start));
  }

  // The adapter alone: engine, page, picture, opener and relay.
  Figures adapter;
  for (const auto& image : images) {
    const auto start = Clock::now();
    if (!Run(setup, {setup.programs + "vornel-ocr-engine", image}, {}, result)) return 1;
    Add(adapter, Seconds(Clock::now() - start));
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(setup.tmp)) fs::remove(entry.path(), ec);
    fs::remove(setup.programs + "Flag.txt", ec);
  }

  // The whole program: one pass of vornel-watch over every page.
  const std::string ops = "EditDirImg.Text=" + setup.hot + "\r\nEditCmdFR.Text=" +
                          vornel::QuoteArgument(setup.programs + "vornel-ocr-engine").value_or("") +
                          " %ImgF%\r\nEditPathSaveHtml.Text=\r\nCheckBoxDelImg.Checked=0\r\n"
                          "CBoxSaveHtml.Checked=0\r\nCkBoxDivDir.Checked=0\r\nCBoxTestDirPage.Checked=0\r\n"
                          "SpinEditMaxWait.Value=60\r\nEditDomain.Text=\r\nEditUserName.Text=\r\n"
                          "EditPassword.Text=\r\n";
  vornel::WriteWholeFile(setup.programs + "ops.txt", ops);
  const auto start = Clock::now();
  if (!Run(setup, {setup.programs + "vornel-watch", "--once"}, {}, result)) return 1;
  const double whole = Seconds(Clock::now() - start);
  int texts = 0;
  for (const auto& image : images) texts += vornel::FileExists(image.substr(0, image.rfind('.')) + ".txt") ? 1 : 0;

  std::printf("bench-ocr: %d pages (English and Russian; PNG, TIFF, JPEG, BMP), languages eng+rus\n", pages);
  std::printf("  text files written: %d of %d\n", texts, pages);
  std::printf("  %-44s %7.3f s/page mean  %7.2f s total\n", "whole program (vornel-watch --once)", whole / pages, whole);
  Print("  engine: tesseract alone", engine, pages);
  std::printf("  %-44s %7.3f s/page (%.0f%% of the time per page)\n", "  program's own overhead (whole - engine)",
              whole / pages - engine.total / pages, 100.0 * (whole - engine.total) / whole);
  // The opener is the larger part of the overhead; the pipeline's own share
  // is measured with an instant engine by bench-pipeline.
  Print("  adapter alone (engine, page, opener, relay)", adapter, pages);
  std::printf("  %-44s %7.3f s/page\n", "  opener and relay (adapter - engine)", (adapter.total - engine.total) / pages);
  Print("tesseract with its default OpenMP threads", engineDefaultThreads, pages);

  std::error_code ec;
  fs::remove_all(setup.root, ec);
  return texts == pages ? 0 : 1;
}

// Benchmark: 20 scanned pages through the whole program (vornel-watch --once
// with the Tesseract adapter handing its pages to the relay), the time per
// page split into the engine's time (the tesseract program alone on the same
// pages) and the program's own overhead (the rest), as wall-clock and as
// processor time, and the overhead as a share of tesseract's time. The
// adapter's cleaning of each page before recognition is timed on its own in
// this process, beside tesseract's time, and left out of the overhead.
// The adapter alone is timed too, to show where the overhead goes.
//
// Run from the build's program folder after a full build:
//   build/bin/bench-ocr [PAGES [ROUNDS]]
// Needs ImageMagick's convert and the DejaVu fonts (both in setup.sh).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "engine/scan/page_cleaning.h"
#include "engine/scan/page_image.h"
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
  for (const char* program : {"Vornel", "vornel-ocr-engine", "vornel-watch"}) {
    fs::copy_file(vornel::ProgramFolder() + program, setup.programs + program, fs::copy_options::overwrite_existing,
                  ec);
    if (ec) {
      std::fprintf(stderr, "bench-ocr: cannot copy %s from %s (build everything first): %s\n", program,
                   vornel::ProgramFolder().c_str(), ec.message().c_str());
      return false;
    }
  }
  vornel::CommandResult result;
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

// Wall-clock and processor time (user + system of every finished child) of
// one pass over the pages.
struct Pass {
  double wall = 0;
  double cpu = 0;
};

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ChildrenCpuSeconds() { return CpuSeconds(RUSAGE_CHILDREN); }

// The adapter's cleaning of every page, timed in this process (the images
// are read first and not timed).
bool TimeCleaning(const std::vector<std::string>& images, Pass& pass) {
  double cpu = 0;
  double wall = 0;
  for (const auto& image : images) {
    vornel::ImageFormat format = vornel::ImageFormat::Unknown;
    std::vector<vornel::PixPtr> pages;
    std::string error;
    if (!vornel::ReadPageImages(image, format, pages, error)) {
      std::fprintf(stderr, "bench-ocr: %s\n", error.c_str());
      return false;
    }
    for (const auto& page : pages) {
      const double cpuBefore = CpuSeconds(RUSAGE_SELF);
      const auto start = Clock::now();
      if (!vornel::CleanPage(page.get())) return false;
      wall += Seconds(Clock::now() - start);
      cpu += CpuSeconds(RUSAGE_SELF) - cpuBefore;
    }
  }
  pass.wall = wall;
  pass.cpu = cpu;
  return true;
}

// Times a pass; the best of several rounds keeps what other load on the
// machine adds out of the figure.
template <typename Body>
bool Time(Pass& best, bool first, Body body) {
  const double cpuBefore = ChildrenCpuSeconds();
  const auto start = Clock::now();
  if (!body()) return false;
  const Pass pass{Seconds(Clock::now() - start), ChildrenCpuSeconds() - cpuBefore};
  if (first || pass.wall < best.wall) best.wall = pass.wall;
  if (first || pass.cpu < best.cpu) best.cpu = pass.cpu;
  return true;
}

void Print(const char* what, double wall, double cpu, int pages) {
  std::printf("  %-46s %7.3f s/page wall  %7.3f s/page CPU\n", what, wall / pages, cpu / pages);
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  Setup setup;
  std::vector<std::string> images;
  if (!Prepare(setup, pages, images)) return 1;
  vornel::CommandResult result;
  const std::string ops = "EditDirImg.Text=" + setup.hot + "\r\nEditCmdFR.Text=" +
                          vornel::QuoteArgument(setup.programs + "vornel-ocr-engine").value_or("") +
                          " %ImgF%\r\nEditPathSaveHtml.Text=\r\nCheckBoxDelImg.Checked=0\r\n"
                          "CBoxSaveHtml.Checked=0\r\nCkBoxDivDir.Checked=0\r\nCBoxTestDirPage.Checked=0\r\n"
                          "SpinEditMaxWait.Value=60\r\nEditDomain.Text=\r\nEditUserName.Text=\r\n"
                          "EditPassword.Text=\r\n";
  vornel::WriteWholeFile(setup.programs + "ops.txt", ops);

  Pass engine;         // the tesseract program alone, one OpenMP thread as in the adapter
  Pass adapter;        // the adapter alone: reading, cleaning, recognition, page, picture, relay
  Pass cleaning;       // the adapter's cleaning of the pages, in this process
  Pass whole;          // one vornel-watch --once pass over every page
  Pass defaultThreads; // tesseract with its own default number of threads
  int texts = 0;
  for (int round = 0; round < rounds; ++round) {
    const bool first = round == 0;
    const bool ok =
        Time(engine, first,
             [&] {
               for (const auto& image : images) {
                 if (!Run(setup, {"tesseract", image, "stdout", "-l", "eng+rus", "tsv"}, {"OMP_THREAD_LIMIT=1"},
                          result)) {
                   return false;
                 }
               }
               return true;
             }) &&
        Time(adapter, first,
             [&] {
               for (const auto& image : images) {
                 if (!Run(setup, {setup.programs + "vornel-ocr-engine", image}, {}, result)) return false;
                 std::error_code ec;
                 for (const auto& entry : fs::directory_iterator(setup.tmp)) fs::remove(entry.path(), ec);
                 fs::remove(setup.programs + "Flag.txt", ec);
               }
               return true;
             }) &&
        Time(whole, first, [&] { return Run(setup, {setup.programs + "vornel-watch", "--once"}, {}, result); });
    if (!ok) return 1;
    Pass thisCleaning;
    if (!TimeCleaning(images, thisCleaning)) return 1;
    if (first || thisCleaning.wall < cleaning.wall) cleaning.wall = thisCleaning.wall;
    if (first || thisCleaning.cpu < cleaning.cpu) cleaning.cpu = thisCleaning.cpu;
    texts = 0;
    for (const auto& image : images) {
      const std::string text = image.substr(0, image.rfind('.')) + ".txt";
      texts += vornel::FileExists(text) ? 1 : 0;
      vornel::DeleteFileOnce(text);
    }
  }
  if (!Time(defaultThreads, true, [&] {
        for (const auto& image : images) {
          if (!Run(setup, {"env", "-u", "OMP_THREAD_LIMIT", "tesseract", image, "stdout", "-l", "eng+rus", "tsv"}, {},
                   result)) {
            return false;
          }
        }
        return true;
      })) {
    return 1;
  }

  std::printf("bench-ocr: %d pages (English and Russian; PNG, TIFF, JPEG, BMP), languages eng+rus,\n", pages);
  std::printf("best of %d rounds; text files written in the last round: %d of %d\n", rounds, texts, pages);
  Print("whole program (vornel-watch --once)", whole.wall, whole.cpu, pages);
  Print("  engine: tesseract alone", engine.wall, engine.cpu, pages);
  Print("  cleaning before recognition", cleaning.wall, cleaning.cpu, pages);
  Print("  own overhead (whole - engine - cleaning)", whole.wall - engine.wall - cleaning.wall,
        whole.cpu - engine.cpu - cleaning.cpu, pages);
  auto share = [&](double part, double of) { return 100.0 * part / of; };
  std::printf("  %-46s %6.1f%% of tesseract's wall time, %5.1f%% of its CPU time\n", "  overhead share",
              share(whole.wall - engine.wall - cleaning.wall, engine.wall),
              share(whole.cpu - engine.cpu - cleaning.cpu, engine.cpu));
  std::printf("  %-46s %6.1f%% of tesseract's wall time, %5.1f%% of its CPU time\n", "  cleaning share",
              share(cleaning.wall, engine.wall), share(cleaning.cpu, engine.cpu));
  std::printf("  %-46s %6.1f%% of tesseract's wall time, %5.1f%% of its CPU time\n", "  overhead and cleaning",
              share(whole.wall - engine.wall, engine.wall), share(whole.cpu - engine.cpu, engine.cpu));
  Print("adapter alone (engine, cleaning, page, relay)", adapter.wall, adapter.cpu, pages);
  Print("tesseract with its default OpenMP threads", defaultThreads.wall, defaultThreads.cpu, pages);

  std::error_code ec;
  fs::remove_all(setup.root, ec);
  return texts == pages ? 0 : 1;
}

// Benchmark: 20 scanned pages through the whole program (vornel-watch --once
// with the Tesseract adapter handing its pages to the relay), the time per
// page split into the engine's time (the tesseract program alone on the same
// pages) and the program's own overhead (the rest), as wall-clock and as
// processor time, and the overhead as a share of tesseract's time. The
// adapter's cleaning of each page before recognition is timed on its own in
// this process, beside tesseract's time, and left out of the overhead.
// The adapter alone is timed too, to show where the overhead goes. Given the
// Windows build's folder, the Windows engine (vornel-ocr-engine.exe) is
// timed under Wine on the same pages, beside the Linux adapter alone.
//
// Run from the build's program folder after a full build:
//   build/bin/bench-ocr [PAGES [ROUNDS [WINDOWS_BUILD]]]
// Needs ImageMagick's convert and the DejaVu fonts (both in setup.sh); the
// Windows engine, the Wine prefix of WINDOWS_BUILD that setup.sh makes.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "engine/scan/page_cleaning.h"
#include "engine/scan/page_image.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/run_command.h"
#include "tools/bench_scans.h"

namespace {

using Clock = std::chrono::steady_clock;

using vornel::bench::ScanSetup;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool Run(const ScanSetup& setup, const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
         vornel::CommandResult& result) {
  return vornel::bench::RunInSetup(setup, argv, extraEnv, result);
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

// The Windows engine under Wine: its program folder, a copy of the Windows
// build's engine, language data and relay, and the Wine prefix of that build.
struct WindowsEngine {
  std::string programs;  // with a trailing separator
  std::string prefix;
};

bool PrepareWindowsEngine(const ScanSetup& setup, const std::string& build, WindowsEngine& windows) {
  namespace fs = std::filesystem;
  windows.programs = setup.root + "/windows/";
  windows.prefix = build + "/wine-prefix";
  std::error_code error;
  fs::create_directories(windows.programs, error);
  for (const char* name : {"vornel-ocr-engine.exe", "Vornel.exe"}) {
    fs::copy_file(build + "/bin/" + name, windows.programs + name, error);
  }
  fs::copy(build + "/bin/tessdata", windows.programs + "tessdata", error);
  if (error || !fs::is_directory(windows.prefix)) {
    std::fprintf(stderr, "bench-ocr: no Windows engine or Wine prefix in %s\n", build.c_str());
    return false;
  }
  return true;
}

// The engine's pages in the Wine account's temporary folder; the relay's
// hand-off file beside the engine.
void RemoveWindowsPages(const WindowsEngine& windows) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const auto& user : fs::directory_iterator(windows.prefix + "/drive_c/users", error)) {
    for (const auto& file : fs::directory_iterator(user.path() / "AppData/Local/Temp", error)) {
      if (file.path().filename().string().rfind("vornel-ocr-", 0) == 0) fs::remove(file.path(), error);
    }
  }
  fs::remove(windows.programs + "Flag.txt", error);
}

// A Linux path as the Windows engine under Wine takes it (drive Z:).
std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

void Print(const char* what, double wall, double cpu, int pages) {
  std::printf("  %-46s %7.3f s/page wall  %7.3f s/page CPU\n", what, wall / pages, cpu / pages);
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string windowsBuild = argc > 3 ? argv[3] : "";
  ScanSetup setup;
  setup.tool = "bench-ocr";
  std::vector<std::string> images;
  if (!vornel::bench::PrepareScanSetup(setup, {"Vornel", "vornel-ocr-engine", "vornel-watch"}) ||
      !vornel::bench::RenderScans(setup, pages, vornel::bench::PageShape::Label, images) ||
      !vornel::bench::WriteEngineSettings(setup, {})) {
    return 1;
  }
  WindowsEngine windows;
  if (!windowsBuild.empty() && !PrepareWindowsEngine(setup, windowsBuild, windows)) return 1;
  vornel::CommandResult result;
  Pass windowsEngine;  // the Windows engine under Wine, each page a start of Wine's program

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
                 vornel::bench::RemoveEnginePages(setup);
               }
               return true;
             }) &&
        Time(whole, first, [&] { return Run(setup, {setup.programs + "vornel-watch", "--once"}, {}, result); }) &&
        (windowsBuild.empty() || Time(windowsEngine, first, [&] {
           for (const auto& image : images) {
             if (!Run(setup, {"wine", windows.programs + "vornel-ocr-engine.exe", WindowsPath(image)},
                      {"WINEPREFIX=" + windows.prefix, "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml="},
                      result)) {
               return false;
             }
             RemoveWindowsPages(windows);
           }
           return true;
         }));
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
  if (!windowsBuild.empty()) {
    Print("Windows engine under Wine (vornel-ocr-engine.exe)", windowsEngine.wall, windowsEngine.cpu, pages);
    std::printf("  %-46s %7.3f s/page wall (Linux adapter alone: %.3f)\n", "  Windows engine beside the Linux one",
                windowsEngine.wall / pages, adapter.wall / pages);
  }

  return texts == pages ? 0 : 1;
}

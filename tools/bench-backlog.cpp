// Benchmark: a backlog of scans through the whole program, beside the
// fastest the machine can recognise the same pages.
//
// Renders half-A4 pages into a hot folder and prints, best of ROUNDS:
//   - vornel-watch --once with the default number of engine slots,
//   - vornel-watch --once with "EngineSlots=1" (one image at a time),
//   - the floor: the tesseract program alone, one single-threaded process
//     per core at a time (OMP_THREAD_LIMIT=1, xargs -P cores), no program
//     around it,
//   - the out-of-the-box engine alone the same way (its own cleaning of each
//     page, its page and picture, its relay), which tells the engine's share
//     of the distance to the floor from the running program's,
// and each run's ratio to the floor.
//
// Run from the build's program folder after a full build:
//   build/bin/bench-backlog [PAGES [ROUNDS]] [--programs DIR]
// (default: 8 pages a core, 2 rounds). --programs takes Vornel, vornel-watch
// and vornel-ocr-engine from another build's program folder, to compare an
// older build on the same pages.
// Needs ImageMagick's convert, tesseract with eng and rus, xargs and the
// DejaVu fonts (all in setup.sh).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.h"
#include "platform/locked_file.h"
#include "tools/bench_scans.h"

namespace {

using Clock = std::chrono::steady_clock;
using vornel::bench::ScanSetup;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Removes every text of a run so that the next run recognises every page
// again; returns how many there were.
int RemoveTexts(const std::vector<std::string>& images) {
  int texts = 0;
  for (const auto& image : images) {
    const std::string text = image.substr(0, image.rfind('.')) + ".txt";
    if (vornel::FileExists(text)) ++texts;
    vornel::DeleteFileOnce(text);
  }
  return texts;
}

// One timed run of the whole program over the backlog; the texts it wrote
// are counted and removed.
bool TimeProgram(const ScanSetup& setup, const std::vector<std::string>& settings,
                 const std::vector<std::string>& images, double& seconds, int& texts) {
  if (!vornel::bench::WriteEngineSettings(setup, settings)) return false;
  vornel::CommandResult result;
  const auto start = Clock::now();
  if (!vornel::bench::RunInSetup(setup, {setup.programs + "vornel-watch", "--once"}, {}, result)) return false;
  seconds = Seconds(Clock::now() - start);
  texts = RemoveTexts(images);
  return true;
}

// The images' paths run through argv, as many at a time as cores, each
// process on one thread.
bool TimeOnePerCore(const ScanSetup& setup, const std::vector<std::string>& images, unsigned cores,
                    const std::vector<std::string>& argv, double& seconds) {
  std::string list;
  for (const auto& image : images) list += image + "\n";
  const std::string listFile = setup.tmp + "/backlog.list";
  if (!vornel::WriteWholeFile(listFile, list)) return false;
  vornel::CommandResult result;
  const auto start = Clock::now();
  std::vector<std::string> command = {"xargs", "-a", listFile, "-d", "\\n", "-P", std::to_string(cores), "-I{}"};
  command.insert(command.end(), argv.begin(), argv.end());
  const bool ok = vornel::bench::RunInSetup(setup, command, {"OMP_THREAD_LIMIT=1"}, result);
  seconds = Seconds(Clock::now() - start);
  return ok;
}

// The floor: the tesseract program alone.
bool TimeFloor(const ScanSetup& setup, const std::vector<std::string>& images, unsigned cores, double& seconds) {
  return TimeOnePerCore(setup, images, cores, {"tesseract", "{}", "stdout", "-l", "eng+rus", "tsv"}, seconds);
}

// The out-of-the-box engine alone; its pages, pictures and hand-offs are
// removed afterwards.
bool TimeEngineAlone(const ScanSetup& setup, const std::vector<std::string>& images, unsigned cores,
                     double& seconds) {
  const bool ok = TimeOnePerCore(setup, images, cores, {setup.programs + "vornel-ocr-engine", "{}"}, seconds);
  vornel::bench::RemoveEnginePages(setup);
  return ok;
}

struct Best {
  double seconds = 0;
  bool any = false;
  void Take(double s) {
    if (!any || s < seconds) seconds = s;
    any = true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::string> numbers;
  std::string programFolder;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--programs" && i + 1 < argc) {
      programFolder = argv[++i];
      if (!programFolder.empty() && programFolder.back() != '/') programFolder += '/';
    } else {
      numbers.push_back(argument);
    }
  }
  const int pages = numbers.size() > 0 ? std::max(1, std::atoi(numbers[0].c_str())) : static_cast<int>(8 * cores);
  const int rounds = numbers.size() > 1 ? std::max(1, std::atoi(numbers[1].c_str())) : 2;
  ScanSetup setup;
  setup.tool = "bench-backlog";
  std::vector<std::string> images;
  if (!vornel::bench::PrepareScanSetup(setup, {"Vornel", "vornel-ocr-engine", "vornel-watch"}, programFolder) ||
      !vornel::bench::RenderScans(setup, pages, vornel::bench::PageShape::HalfSheet, images)) {
    return 1;
  }

  Best defaultSlots;
  Best oneSlot;
  Best floor;
  Best engineAlone;
  int defaultTexts = 0;
  int oneSlotTexts = 0;
  for (int round = 0; round < rounds; ++round) {
    double seconds = 0;
    if (!TimeProgram(setup, {}, images, seconds, defaultTexts)) return 1;
    defaultSlots.Take(seconds);
    if (!TimeProgram(setup, {"EngineSlots=1"}, images, seconds, oneSlotTexts)) return 1;
    oneSlot.Take(seconds);
    if (!TimeFloor(setup, images, cores, seconds)) return 1;
    floor.Take(seconds);
    if (!TimeEngineAlone(setup, images, cores, seconds)) return 1;
    engineAlone.Take(seconds);
  }

  std::printf("bench-backlog: %d half-A4 pages (English and Russian; PNG, TIFF, JPEG, BMP), %u cores,\n", pages, cores);
  if (!programFolder.empty()) std::printf("programs of %s\n", programFolder.c_str());
  std::printf("best of %d rounds; texts written: %d of %d (default slots), %d of %d (one slot)\n", rounds,
              defaultTexts, pages, oneSlotTexts, pages);
  const auto print = [&](const char* what, double seconds) {
    std::printf("  %-64s %8.2f s  %6.3f s/page  %5.2fx the floor\n", what, seconds, seconds / pages,
                seconds / floor.seconds);
  };
  print("vornel-watch --once, default engine slots", defaultSlots.seconds);
  print("vornel-watch --once, EngineSlots=1", oneSlot.seconds);
  print("floor: tesseract alone, one thread a process, a process a core", floor.seconds);
  print("the engine alone (cleaning, page, relay), a process a core", engineAlone.seconds);
  return defaultTexts == pages && oneSlotTexts == pages ? 0 : 1;
}

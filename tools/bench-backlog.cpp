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
//   - the program and the engine alone again with a run folder in the
//     engines' environment (VORNEL_RUN_FOLDER, one slot a process), so that
//     each slot's resident engine recognises its images,
// and each run's ratio to the floor. Beside it, where the engine's time goes
// per page, step by step (decoding, each cleaning step, the model load,
// recognition, writing the page and its picture, the relay), measured in
// this process on the same pages and on the degraded scans of the engine's
// accuracy tests, with the cleaning steps each degraded scan was given.
//
// Run from the build's program folder after a full build:
//   build/bin/bench-backlog [PAGES [ROUNDS]] [--programs DIR] [--vs DIR]
// (default: 8 pages a core, 2 rounds). --programs takes Vornel, vornel-watch
// and vornel-ocr-engine from another build's program folder, to compare an
// older build on the same pages; --vs adds that build's program and engine
// alone as rows of their own, timed in the same rounds, turn about.
// Needs ImageMagick's convert, tesseract with eng and rus, xargs and the
// DejaVu fonts (all in setup.sh).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/image_format.h"
#include "engine/ocr_page.h"
#include "engine/scan/image_recognition.h"
#include "engine/scan/page_cleaning.h"
#include "engine/scan/page_image.h"
#include "engine/scan/recogniser.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/path_parts.h"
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
                 const std::vector<std::string>& images, double& seconds, int& texts,
                 const std::vector<std::string>& extraEnv = {}) {
  if (!vornel::bench::WriteEngineSettings(setup, settings)) return false;
  vornel::CommandResult result;
  const auto start = Clock::now();
  if (!vornel::bench::RunInSetup(setup, {setup.programs + "vornel-watch", "--once"}, extraEnv, result)) return false;
  seconds = Seconds(Clock::now() - start);
  texts = RemoveTexts(images);
  return true;
}

// The images' paths run through argv, as many at a time as cores, each
// process on one thread.
bool TimeOnePerCore(const ScanSetup& setup, const std::vector<std::string>& images, unsigned cores,
                    const std::vector<std::string>& argv, double& seconds,
                    const std::vector<std::string>& extraEnv = {}) {
  std::string list;
  for (const auto& image : images) list += image + "\n";
  const std::string listFile = setup.tmp + "/backlog.list";
  if (!vornel::WriteWholeFile(listFile, list)) return false;
  vornel::CommandResult result;
  const auto start = Clock::now();
  // Each process is told its slot, as the runner tells each engine.
  std::vector<std::string> command = {"xargs", "-a", listFile, "-d", "\\n", "-P", std::to_string(cores),
                                      "--process-slot-var=VORNEL_ENGINE_SLOT", "-I{}"};
  command.insert(command.end(), argv.begin(), argv.end());
  std::vector<std::string> env = {"OMP_THREAD_LIMIT=1"};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  const bool ok = vornel::bench::RunInSetup(setup, command, env, result);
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
                     double& seconds, const std::vector<std::string>& extraEnv = {}) {
  const bool ok =
      TimeOnePerCore(setup, images, cores, {setup.programs + "vornel-ocr-engine", "{}"}, seconds, extraEnv);
  vornel::bench::RemoveEnginePages(setup);
  return ok;
}

// A private run folder as a runner makes one; removed with its resident
// engines (which end once it is gone) when the object goes.
class RunFolder {
 public:
  explicit RunFolder(const ScanSetup& setup, int round) : path_(setup.root + "/run-" + std::to_string(round)) {
    vornel::CreateNewFolder(path_);
  }
  ~RunFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::vector<std::string> Environment() const { return {"VORNEL_RUN_FOLDER=" + path_}; }

 private:
  std::string path_;
};

// Where the engine's time goes, added up over pages: each part as the engine
// does it for one image, in this process.
struct Split {
  vornel::RecognitionTimes recognition;
  double modelLoad = 0;
  double pageAndPicture = 0;
  double relay = 0;
  double everyStep = 0;  // cleaning every page with every step, as before the plan
  int pages = 0;
};

bool MeasureSplit(const ScanSetup& setup, const std::vector<std::string>& images, Split& split,
                  std::vector<vornel::CleaningPlan>* plans = nullptr) {
  for (const std::string& image : images) {
    std::string error;
    vornel::Recogniser recogniser;
    auto start = Clock::now();
    if (!recogniser.Load("eng+rus", error)) {
      std::fprintf(stderr, "bench-backlog: %s\n", error.c_str());
      return false;
    }
    split.modelLoad += Seconds(Clock::now() - start);
    vornel::ImageFormat format = vornel::ImageFormat::Unknown;
    std::vector<std::string> tables;
    if (!vornel::RecogniseImage(recogniser, image, format, tables, error, &split.recognition)) {
      std::fprintf(stderr, "bench-backlog: %s\n", error.c_str());
      return false;
    }
    start = Clock::now();
    std::vector<vornel::OcrParagraph> paragraphs;
    for (const auto& tsv : tables) {
      const auto page = vornel::ParseTesseractTsv(tsv);
      paragraphs.insert(paragraphs.end(), page.begin(), page.end());
    }
    const std::string base = setup.tmp + "/vornel-ocr-split";
    const std::string picture = base + "_1" + vornel::PictureExtension(format);
    if (!vornel::CopyFileOver(image, picture) ||
        !vornel::WriteWholeFile(base + ".htm", vornel::BuildPageHtml("page", paragraphs, vornel::NamePart(picture)))) {
      return false;
    }
    split.pageAndPicture += Seconds(Clock::now() - start);
    vornel::CommandResult result;
    start = Clock::now();
    if (!vornel::bench::RunInSetup(setup, {setup.programs + "Vornel", base + ".htm"}, {}, result)) return false;
    split.relay += Seconds(Clock::now() - start);
    vornel::bench::RemoveEnginePages(setup);

    // The cleaning as it was: every step on every page, for comparison.
    std::vector<vornel::PixPtr> pages;
    if (!vornel::ReadPageImages(image, format, pages, error)) return false;
    for (const auto& page : pages) {
      if (plans) plans->push_back(vornel::PlanCleaning(page.get(), vornel::MeasurePage(page.get())));
      vornel::CleaningPlan every;
      every.enlarge = every.removeSpeckle = every.normaliseContrast = true;
      start = Clock::now();
      vornel::CleanPage(page.get(), every);
      split.everyStep += Seconds(Clock::now() - start);
    }
    split.pages += static_cast<int>(tables.size());
  }
  return true;
}

void PrintSplit(const char* what, const Split& split) {
  const double pages = std::max(1, split.pages);
  const auto ms = [&](double seconds) { return 1000.0 * seconds / pages; };
  const auto& cleaning = split.recognition.cleaning.seconds;
  double cleaned = 0;
  for (const double seconds : cleaning) cleaned += seconds;
  const double total = split.recognition.decoding + cleaned + split.modelLoad + split.recognition.recognition +
                       split.pageAndPicture + split.relay;
  std::printf("Where the engine's time goes, %s, ms a page (%d pages, in this process, one thread):\n", what,
              split.pages);
  std::printf("  decoding %.0f", ms(split.recognition.decoding));
  for (int step = 0; step < vornel::kCleaningSteps; ++step) {
    std::printf(" | %s %.0f", vornel::CleaningStepName(static_cast<vornel::CleaningStep>(step)), ms(cleaning[step]));
  }
  std::printf(" | model load %.0f | recognition %.0f | page and picture %.0f | relay %.0f | total %.0f\n",
              ms(split.modelLoad), ms(split.recognition.recognition), ms(split.pageAndPicture), ms(split.relay),
              ms(total));
  std::printf("  cleaning as planned %.0f ms a page; every step on every page would take %.0f\n", ms(cleaned),
              ms(split.everyStep));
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
  std::string vsFolder;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if ((argument == "--programs" || argument == "--vs") && i + 1 < argc) {
      std::string& folder = argument == "--vs" ? vsFolder : programFolder;
      folder = argv[++i];
      if (!folder.empty() && folder.back() != '/') folder += '/';
    } else {
      numbers.push_back(argument);
    }
  }
  const int pages = numbers.size() > 0 ? std::max(1, std::atoi(numbers[0].c_str())) : static_cast<int>(8 * cores);
  const int rounds = numbers.size() > 1 ? std::max(1, std::atoi(numbers[1].c_str())) : 2;
  // The core library goes along: each build's programs find their own
  // beside them first.
  const std::vector<std::string> programs = {"Vornel", "vornel-ocr-engine", "vornel-watch", "libvornel_core.so"};
  ScanSetup setup;
  setup.tool = "bench-backlog";
  std::vector<std::string> images;
  if (!vornel::bench::PrepareScanSetup(setup, programs, programFolder) ||
      !vornel::bench::RenderScans(setup, pages, vornel::bench::PageShape::HalfSheet, images)) {
    return 1;
  }
  // The other build's programs in a setup of their own, on the same pages.
  ScanSetup vsSetup;
  vsSetup.tool = "bench-backlog";
  std::vector<std::string> vsImages;
  if (!vsFolder.empty() &&
      (!vornel::bench::PrepareScanSetup(vsSetup, programs, vsFolder) ||
       !vornel::bench::RenderScans(vsSetup, pages, vornel::bench::PageShape::HalfSheet, vsImages))) {
    return 1;
  }

  Best defaultSlots;
  Best residentSlots;
  Best oneSlot;
  Best floor;
  Best engineAlone;
  Best residentAlone;
  Best vsDefaultSlots;
  Best vsEngineAlone;
  int vsTexts = 0;
  int defaultTexts = 0;
  int residentTexts = 0;
  int oneSlotTexts = 0;
  for (int round = 0; round < rounds; ++round) {
    double seconds = 0;
    if (!vsFolder.empty()) {
      if (!TimeProgram(vsSetup, {}, vsImages, seconds, vsTexts)) return 1;
      vsDefaultSlots.Take(seconds);
    }
    if (!TimeProgram(setup, {}, images, seconds, defaultTexts)) return 1;
    defaultSlots.Take(seconds);
    {
      const RunFolder run(setup, round);
      if (!TimeProgram(setup, {}, images, seconds, residentTexts, run.Environment())) return 1;
      residentSlots.Take(seconds);
    }
    if (!TimeProgram(setup, {"EngineSlots=1"}, images, seconds, oneSlotTexts)) return 1;
    oneSlot.Take(seconds);
    if (!TimeFloor(setup, images, cores, seconds)) return 1;
    floor.Take(seconds);
    if (!TimeEngineAlone(setup, images, cores, seconds)) return 1;
    engineAlone.Take(seconds);
    if (!vsFolder.empty()) {
      if (!TimeEngineAlone(vsSetup, vsImages, cores, seconds)) return 1;
      vsEngineAlone.Take(seconds);
    }
    {
      const RunFolder run(setup, round);
      if (!TimeEngineAlone(setup, images, cores, seconds, run.Environment())) return 1;
      residentAlone.Take(seconds);
    }
  }
  Split backlogSplit;
  Split degradedSplit;
  std::vector<std::string> degraded;
  std::vector<std::string> degradedNames;
  std::vector<vornel::CleaningPlan> degradedPlans;
  if (!MeasureSplit(setup, images, backlogSplit) ||
      !vornel::bench::RenderDegradedScans(setup, degraded, degradedNames) ||
      !MeasureSplit(setup, degraded, degradedSplit, &degradedPlans)) {
    return 1;
  }

  std::printf("bench-backlog: %d half-A4 pages (English and Russian; PNG, TIFF, JPEG, BMP), %u cores,\n", pages, cores);
  if (!programFolder.empty()) std::printf("programs of %s\n", programFolder.c_str());
  std::printf("best of %d rounds; texts written: %d of %d (default slots), %d of %d (resident), %d of %d (one slot)\n",
              rounds, defaultTexts, pages, residentTexts, pages, oneSlotTexts, pages);
  const auto print = [&](const char* what, double seconds) {
    std::printf("  %-64s %8.2f s  %6.3f s/page  %5.2fx the floor\n", what, seconds, seconds / pages,
                seconds / floor.seconds);
  };
  print("vornel-watch --once, default engine slots", defaultSlots.seconds);
  print("vornel-watch --once, default engine slots, resident engines", residentSlots.seconds);
  print("vornel-watch --once, EngineSlots=1", oneSlot.seconds);
  print("floor: tesseract alone, one thread a process, a process a core", floor.seconds);
  print("the engine alone (cleaning, page, relay), a process a core", engineAlone.seconds);
  print("the engine alone, resident engine a slot (VORNEL_RUN_FOLDER)", residentAlone.seconds);
  if (!vsFolder.empty()) {
    std::printf("  programs of %s (texts written: %d of %d):\n", vsFolder.c_str(), vsTexts, pages);
    print("  vornel-watch --once, default engine slots", vsDefaultSlots.seconds);
    print("  the engine alone, a process a core", vsEngineAlone.seconds);
  }
  PrintSplit("the backlog's pages", backlogSplit);
  PrintSplit("the degraded scans of the engine's tests", degradedSplit);
  std::printf("  cleaning steps each degraded scan gets:\n");
  for (std::size_t i = 0; i < degradedPlans.size() && i < degradedNames.size(); ++i) {
    const vornel::CleaningPlan& plan = degradedPlans[i];
    std::printf("    %-28s%s%s%s%s\n", degradedNames[i].c_str(), plan.enlarge ? " enlarge" : "",
                plan.removeSpeckle ? " speckle" : "", plan.normaliseContrast ? " contrast" : "",
                plan.deskew ? " deskew" : "");
  }
  return defaultTexts == pages && residentTexts == pages && oneSlotTexts == pages ? 0 : 1;
}

// Benchmark of the hot-folder pipeline with the installed programs, run the
// way a server runs them: vornel-watch in a program folder of its own, the
// ".htm" association made by FTYPE and ASSOC in a temporary HOME, the test
// engine opening its page through xdg-open and the relay handing it over.
//
// Prints:
//  1. the time from an image's arrival in the hot folder (renamed in whole)
//     to its text file, with the instant test engine (median and spread over
//     --images images);
//  2. the time from the close of an image written in the hot folder to the
//     start of the engine on it, over the same number of images;
//  3. the idle cost of the loop with N images in the folder that have all been
//     handled, as CPU percent of one core over --idle-seconds, for each N of
//     --idle-images, beside the cost of a bare loop that only lists the same
//     folder every 100 ms (the reference a polling loop cannot beat); with
//     the runner's memory at rest and at its peak, and the time from a new
//     image's arrival among them to its "обработан файл" line (no engine:
//     what the folder's size adds to a new image's wait).
//
// The idle images carry a control character in their names, so that each is
// handled (logged and remembered) without an engine run: the handled list and
// the folder are what the idle cost depends on.
//
// Usage: bench-pipeline [--images N] [--idle-images N[,N...]] [--idle-seconds S]
//                       [--programs FOLDER] [--before FOLDER] [--rounds N]
// --programs takes the programs from another build's folder (to measure
// before and after a change with the same benchmark). --before adds a second
// set of programs whose idle figures are measured on the same folder, round
// by round beside the first, and printed side by side; --rounds repeats the
// idle measurement and prints the best round of each (lowest CPU, memory and
// wait). The shared libraries beside the programs come with them.
// The million-image case: bench-pipeline --images 0 --idle-images 1000000
// Before and after a change:
//   bench-pipeline --images 0 --idle-images 1000000 --before OLD/bin --rounds 3
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.h"
#include "platform/launcher_posix.h"
#include "platform/run_command.h"
#include "platform/shell.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Quote(const std::string& text) { return vornel::QuoteArgument(text).value_or("''"); }

// A child process with its standard output on a pipe that we drain.
class Watcher {
 public:
  Watcher(const std::string& program, const std::string& cwd) {
    vornel::LaunchPlan plan;
    plan.argv = {program};
    plan.environment = vornel::EnvironmentWith({});
    plan.directory = cwd;
    plan.output = vornel::ChildStream::Pipe;
    plan.errors = vornel::ChildStream::Inherit;
    std::string error;
    if (!child_.Start(plan, error)) {
      std::fprintf(stderr, "bench-pipeline: %s\n", error.c_str());
      return;
    }
    fcntl(child_.OutputFd(), F_SETFL, O_NONBLOCK);
  }
  ~Watcher() {
    if (child_.Pid() <= 0) return;
    child_.Signal(SIGTERM);
    Drain(5000);
    if (child_.WaitFor(10000) != vornel::WaitResult::Ended) child_.KillAndReap();
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  int Pid() const { return child_.Pid(); }
  // Reads what arrives within waitMs; false at end of output.
  bool Drain(int waitMs) {
    pollfd pfd{child_.OutputFd(), POLLIN, 0};
    if (poll(&pfd, 1, waitMs) <= 0) return true;
    char buffer[65536];
    const ssize_t n = read(child_.OutputFd(), buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != '\n') {
        line_ += buffer[i];
        continue;
      }
      if (line_.rfind(kHandledLine, 0) == 0) {
        ++handled_;
        lastHandled_ = line_.substr(std::string(kHandledLine).size());
      }
      line_.clear();
    }
    return true;
  }
  // Log lines that say an image was handled.
  long Handled() const { return handled_; }
  // The path of the last image handled.
  const std::string& LastHandled() const { return lastHandled_; }

 private:
  static constexpr const char* kHandledLine = "обработан файл ";
  vornel::LaunchedChild child_;
  std::string line_;
  std::string lastHandled_;
  long handled_ = 0;
};

// A figure of /proc/PID/status in kB (VmRSS: resident now, VmHWM: peak).
long StatusKb(int pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
  }
  return -1;
}

// A bare polling loop: lists the folder every 100 ms and does nothing else.
class ListingLoop {
 public:
  explicit ListingLoop(const std::string& folder) {
    pid_ = fork();
    if (pid_ == 0) {
      for (;;) {
        std::vector<vornel::DirEntry> entries;
        vornel::ListDirectory(folder, entries);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
  }
  ~ListingLoop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ListingLoop(const ListingLoop&) = delete;
  ListingLoop& operator=(const ListingLoop&) = delete;
  int Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// User and system CPU time of a process, in clock ticks.
long CpuTicks(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  std::string field;
  for (char c : stat.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // Fields after the name start at "state" (field 3); utime and stime are 14 and 15.
  if (fields.size() < 13) return -1;
  return std::stol(fields[11]) + std::stol(fields[12]);
}

struct Folders {
  std::string root, program, hot, engineTemp;
};

void WriteSettings(const std::string& program, const std::string& hot, const std::string& command,
                   int maxWait) {
  std::string ops;
  for (const std::string& line :
       {"EditDirImg.Text=" + hot, "EditCmdFR.Text=" + command, std::string("EditPathSaveHtml.Text="),
        std::string("CheckBoxDelImg.Checked=0"), std::string("CBoxSaveHtml.Checked=0"),
        std::string("CkBoxDivDir.Checked=0"), std::string("CBoxTestDirPage.Checked=0"),
        "SpinEditMaxWait.Value=" + std::to_string(maxWait), std::string("EditDomain.Text="),
        std::string("EditUserName.Text="), std::string("EditPassword.Text=")}) {
    ops += line + "\r\n";
  }
  WriteBytes(program + "ops.txt", ops);
}

// Copies the programs, and the shared libraries they load from beside
// themselves, into a program folder.
bool CopyPrograms(const std::string& programs, const std::string& target) {
  fs::create_directories(target);
  std::vector<std::string> names = {"Vornel", "FTYPE", "ASSOC", "vornel-test-engine", "vornel-watch"};
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(programs, error)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".so")) names.push_back(name);
  }
  for (const std::string& name : names) {
    fs::copy_file(programs + name, target + name, error);
    if (error) {
      std::fprintf(stderr, "bench-pipeline: cannot copy %s from %s: %s\n", name.c_str(), programs.c_str(),
                   error.message().c_str());
      return false;
    }
  }
  return true;
}

std::optional<Folders> SetUp(const std::string& programs) {
  std::string pattern = (fs::temp_directory_path() / "vornel-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::nullopt;
  Folders folders{pattern, pattern + "/program/", pattern + "/hot", pattern + "/engine-temp"};
  for (const auto& sub : {"program", "hot", "engine-temp", "home", "config", "data"})
    fs::create_directories(folders.root + "/" + sub);
  if (!CopyPrograms(programs, folders.program)) return std::nullopt;
  // Everything started from here on sees the temporary user folders.
  setenv("HOME", (folders.root + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folders.root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folders.root + "/data").c_str(), 1);
  setenv("TMPDIR", folders.engineTemp.c_str(), 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_CURRENT_DESKTOP");
  const std::string associate = "cd " + Quote(folders.program) + " && PATH=" + Quote(folders.program) +
                                ":$PATH && FTYPE HtmForVornel=" + Quote(folders.program + "Vornel") +
                                " %1 >/dev/null && ASSOC .htm=HtmForVornel >/dev/null";
  vornel::CommandOptions options;
  options.limitMs = 60000;
  options.passOutputThrough = true;
  vornel::CommandResult result;
  std::string error;
  if (!vornel::RunCommand({"/bin/sh", "-c", associate}, options, result, error) || result.exitCode != 0) {
    std::fprintf(stderr, "bench-pipeline: the association could not be made\n");
    return std::nullopt;
  }
  return folders;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

void PrintSpread(const std::vector<double>& times) {
  std::printf("  median %.1f ms   p10 %.1f ms   p90 %.1f ms   min %.1f ms   max %.1f ms\n",
              Percentile(times, 0.5), Percentile(times, 0.1), Percentile(times, 0.9),
              *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
}

long FileSize(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? -1 : static_cast<long>(size);
}

// Waits (draining the watcher's output) until done() or 30 s have passed.
template <typename Done>
bool WaitUntil(Watcher& watcher, Done done) {
  const auto start = Clock::now();
  while (!done()) {
    if (MsSince(start) > 30000) return false;
    watcher.Drain(0);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

void MeasureOverhead(const Folders& folders, int images) {
  const std::string argLog = folders.root + "/engine-args.txt";
  setenv("VORNEL_TEST_ENGINE_ARGLOG", argLog.c_str(), 1);
  WriteSettings(folders.program, folders.hot, Quote(folders.program + "vornel-test-engine") + " %ImgF%", 20);
  Watcher watcher(folders.program + "vornel-watch", folders.root);
  std::vector<double> toText;
  std::vector<double> toEngine;
  for (int i = 0; i < 2 * images; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "img%04d", i);
    const std::string image = folders.hot + "/" + name + ".png";
    const std::string text = folders.hot + "/" + name + ".txt";
    if (i % 2 == 0) {
      // Written under a hidden name and renamed, so that it arrives whole.
      WriteBytes(folders.hot + "/.arriving", std::string("image ") + name + "\n");
      const auto arrived = Clock::now();
      fs::rename(folders.hot + "/.arriving", image);
      if (!WaitUntil(watcher, [&] { return fs::exists(text); })) {
        std::fprintf(stderr, "bench-pipeline: no text for %s within 30 s\n", name);
        return;
      }
      toText.push_back(MsSince(arrived));
    } else {
      // Written in place; the engine's start shows in its argument log.
      const long logSize = std::max(0L, FileSize(argLog));
      const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      const std::string bytes = std::string("image ") + name + "\n";
      if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return;
      close(fd);
      const auto closed = Clock::now();
      if (!WaitUntil(watcher, [&] { return FileSize(argLog) > logSize; })) {
        std::fprintf(stderr, "bench-pipeline: the engine did not start on %s within 30 s\n", name);
        return;
      }
      toEngine.push_back(MsSince(closed));
      if (!WaitUntil(watcher, [&] { return fs::exists(text); })) return;
    }
  }
  unsetenv("VORNEL_TEST_ENGINE_ARGLOG");
  std::printf("Arrival (renamed in whole) to text file, instant test engine, %d images:\n", images);
  PrintSpread(toText);
  std::printf("  (includes the engine's page opened through xdg-open and the relay)\n");
  std::printf("Close of an image written in the folder to the engine's start, %d images:\n", images);
  PrintSpread(toEngine);
  std::fflush(stdout);
}

// The engine's own part of the time: the test engine run directly, which
// writes its page and opens it through xdg-open and the relay.
void MeasureEngineAlone(const Folders& folders, int runs) {
  const std::string image = folders.root + "/engine-alone.png";
  WriteBytes(image, "image\n");
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    vornel::CommandOptions options;
    options.limitMs = 60000;
    options.passOutputThrough = true;
    vornel::CommandResult result;
    std::string error;
    const auto start = Clock::now();
    if (!vornel::RunCommand({folders.program + "vornel-test-engine", image}, options, result, error))
      std::fprintf(stderr, "bench-pipeline: %s\n", error.c_str());
    times.push_back(MsSince(start));
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folders.engineTemp, ignored)) fs::remove(entry.path(), ignored);
    fs::remove(folders.program + "Flag.txt", ignored);
  }
  std::printf("The test engine alone (page written, opened, handed over), %d runs:\n", runs);
  std::printf("  median %.1f ms   min %.1f ms   max %.1f ms\n", Percentile(times, 0.5),
              *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
  std::fflush(stdout);
}

double CpuPercent(int pid, int seconds, Watcher* watcher) {
  const long ticksBefore = CpuTicks(pid);
  const auto start = Clock::now();
  while (MsSince(start) < seconds * 1000.0) {
    if (watcher) {
      watcher->Drain(200);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  const long ticksAfter = CpuTicks(pid);
  const double cpuSeconds =
      static_cast<double>(ticksAfter - ticksBefore) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return 100.0 * cpuSeconds / (MsSince(start) / 1000.0);
}

// What one runner showed with the idle folder.
struct IdleFigures {
  bool handled = false;
  double handledSeconds = 0;
  double cpuPercent = 0;
  long restKb = 0;
  long peakKb = 0;
  bool seen = false;
  double newImageMs = 0;
};

// One runner from the program folder over the idle folder: the first pass,
// rest, then a new image among them. The new image is gone again after.
IdleFigures MeasureIdleRunner(const Folders& folders, const std::string& program, const std::string& hot,
                              int images, int seconds) {
  IdleFigures figures;
  WriteSettings(program, hot, ":", 0);
  // Ended before its folder is changed again: a million removals are no rest.
  auto watcherOwner = std::make_unique<Watcher>(program + "vornel-watch", folders.root);
  Watcher& watcher = *watcherOwner;
  const auto start = Clock::now();
  while (watcher.Handled() < images && MsSince(start) < 600000) {
    if (!watcher.Drain(200)) break;
  }
  if (watcher.Handled() < images) {
    std::fprintf(stderr, "bench-pipeline: only %ld of %d images handled\n", watcher.Handled(), images);
    return figures;
  }
  figures.handled = true;
  figures.handledSeconds = MsSince(start) / 1000.0;
  // Settled first: the first listings after the pass are not rest.
  CpuPercent(watcher.Pid(), 6, &watcher);
  figures.cpuPercent = CpuPercent(watcher.Pid(), seconds, &watcher);
  figures.restKb = StatusKb(watcher.Pid(), "VmRSS");
  // A new image among them, moved in whole.
  const std::string arriving = hot + "/new.jpg";
  WriteBytes(folders.root + "/new.jpg", "new\n");
  const auto arrived = Clock::now();
  fs::rename(folders.root + "/new.jpg", arriving);
  figures.seen = WaitUntil(watcher, [&] { return watcher.LastHandled() == arriving; });
  figures.newImageMs = MsSince(arrived);
  figures.peakKb = StatusKb(watcher.Pid(), "VmHWM");
  watcherOwner.reset();
  std::error_code ignored;
  fs::remove(arriving, ignored);
  return figures;
}

// The best of the rounds: each figure at its lowest, as the machine's other
// work can only make a round slower or bigger.
IdleFigures Best(const std::vector<IdleFigures>& rounds) {
  IdleFigures best;
  bool first = true;
  for (const IdleFigures& round : rounds) {
    if (!round.handled) continue;
    if (first) {
      best = round;
      first = false;
      continue;
    }
    best.handledSeconds = std::min(best.handledSeconds, round.handledSeconds);
    best.cpuPercent = std::min(best.cpuPercent, round.cpuPercent);
    best.restKb = std::min(best.restKb, round.restKb);
    best.peakKb = std::min(best.peakKb, round.peakKb);
    if (round.seen && (!best.seen || round.newImageMs < best.newImageMs)) {
      best.seen = true;
      best.newImageMs = round.newImageMs;
    }
  }
  return best;
}

void PrintIdle(const char* label, const IdleFigures& figures, int images) {
  if (!figures.handled) {
    std::printf("  %-8s the first pass did not handle every image\n", label);
    return;
  }
  std::printf("  %-8s first pass %.1f s   vornel-watch %.2f %% of a core   memory at rest %.1f MB (%.0f bytes an image)"
              "   peak %.1f MB\n",
              label, figures.handledSeconds, figures.cpuPercent, figures.restKb / 1024.0,
              figures.restKb * 1024.0 / images, figures.peakKb / 1024.0);
  if (figures.seen) {
    std::printf("  %-8s a new image among them: arrival to its handled line %.0f ms\n", label, figures.newImageMs);
  } else {
    std::printf("  %-8s a new image among them: no handled line within 30 s\n", label);
  }
}

void MeasureIdle(const Folders& folders, const std::string& beforeProgram, int images, int seconds, int rounds) {
  const std::string hot = folders.root + "/idle-hot-" + std::to_string(images);
  fs::create_directories(hot);
  for (int i = 0; i < images; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/scan%06d\x01.jpg", i);
    WriteBytes(hot + name, "x");
  }
  std::vector<IdleFigures> now;
  std::vector<IdleFigures> before;
  for (int round = 0; round < rounds; ++round) {
    if (!beforeProgram.empty()) before.push_back(MeasureIdleRunner(folders, beforeProgram, hot, images, seconds));
    now.push_back(MeasureIdleRunner(folders, folders.program, hot, images, seconds));
  }
  double listingCpu = 0;
  {
    ListingLoop listing(hot);
    listingCpu = CpuPercent(listing.Pid(), seconds, nullptr);
  }
  std::printf("Idle with %d handled images in the folder, %d s each, best of %d round%s:\n", images, seconds,
              rounds, rounds == 1 ? "" : "s");
  if (!beforeProgram.empty()) PrintIdle("before", Best(before), images);
  PrintIdle(beforeProgram.empty() ? "" : "now", Best(now), images);
  std::printf("  bare listing every 100 ms %.2f %% of a core\n", listingCpu);
  std::fflush(stdout);
  std::error_code ignored;
  fs::remove_all(hot, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  int images = 100;
  std::vector<int> idleImages = {10000, 100000};
  int idleSeconds = 5;
  std::string programs = vornel::ProgramFolder();
  std::string beforePrograms;
  int rounds = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (option == "--images") {
      images = value;
    } else if (option == "--idle-images") {
      idleImages.clear();
      for (const char* item = argv[i + 1]; *item;) {
        char* end = nullptr;
        idleImages.push_back(static_cast<int>(std::strtol(item, &end, 10)));
        item = *end == ',' ? end + 1 : end;
        if (end == item && *item) break;
      }
    } else if (option == "--idle-seconds") {
      idleSeconds = value;
    } else if (option == "--programs") {
      programs = argv[i + 1];
      if (!programs.empty() && programs.back() != '/') programs += '/';
    } else if (option == "--before") {
      beforePrograms = argv[i + 1];
      if (!beforePrograms.empty() && beforePrograms.back() != '/') beforePrograms += '/';
    } else if (option == "--rounds") {
      rounds = std::max(1, value);
    } else {
      std::fprintf(stderr,
                   "usage: bench-pipeline [--images N] [--idle-images N[,N...]] [--idle-seconds S]"
                   " [--programs FOLDER] [--before FOLDER] [--rounds N]\n");
      return 2;
    }
  }
  const auto folders = SetUp(programs);
  if (!folders) return 1;
  const std::string beforeProgram = beforePrograms.empty() ? std::string() : folders->root + "/program-before/";
  if (!beforeProgram.empty() && !CopyPrograms(beforePrograms, beforeProgram)) return 1;
  if (images > 0) {
    MeasureOverhead(*folders, images);
    MeasureEngineAlone(*folders, 20);
  }
  for (const int count : idleImages)
    if (count > 0) MeasureIdle(*folders, beforeProgram, count, idleSeconds, rounds);
  std::error_code ignored;
  fs::remove_all(folders->root, ignored);
  return 0;
}

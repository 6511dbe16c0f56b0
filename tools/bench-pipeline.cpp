// Benchmark of the hot-folder pipeline with the installed programs, run the
// way a server runs them: vornel-watch in a program folder of its own, the
// ".htm" association made by FTYPE and ASSOC in a temporary HOME, the test
// engine opening its page through xdg-open and the relay handing it over.
//
// Prints:
//  1. the time from an image's arrival in the hot folder to its text file,
//     with the instant test engine (median and spread over --images images);
//  2. the idle cost of the loop with --idle-images images in the folder that
//     have all been handled, as CPU percent of one core over --idle-seconds.
//
// Usage: bench-pipeline [--images N] [--idle-images N] [--idle-seconds S]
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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.h"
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
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(127);
      dup2(fds[1], STDOUT_FILENO);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    fd_ = fds[0];
    fcntl(fd_, F_SETFL, O_NONBLOCK);
  }
  ~Watcher() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Drain(5000);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  int Pid() const { return pid_; }
  // Reads what arrives within waitMs; false at end of output.
  bool Drain(int waitMs) {
    pollfd pfd{fd_, POLLIN, 0};
    if (poll(&pfd, 1, waitMs) <= 0) return true;
    char buffer[65536];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] == '\n') ++lines_;
    return true;
  }
  long Lines() const { return lines_; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  long lines_ = 0;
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

void WriteSettings(const Folders& folders, const std::string& hot, const std::string& command,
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
  WriteBytes(folders.program + "ops.txt", ops);
}

std::optional<Folders> SetUp() {
  std::string pattern = (fs::temp_directory_path() / "vornel-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::nullopt;
  Folders folders{pattern, pattern + "/program/", pattern + "/hot", pattern + "/engine-temp"};
  for (const auto& sub : {"program", "hot", "engine-temp", "home", "config", "data"})
    fs::create_directories(folders.root + "/" + sub);
  for (const auto& name : {"Vornel", "FTYPE", "ASSOC", "vornel-test-engine", "vornel-watch"}) {
    std::error_code error;
    fs::copy_file(vornel::ProgramFolder() + name, folders.program + name, error);
    if (error) {
      std::fprintf(stderr, "bench-pipeline: cannot copy %s from %s: %s\n", name,
                   vornel::ProgramFolder().c_str(), error.message().c_str());
      return std::nullopt;
    }
  }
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
  if (std::system(associate.c_str()) != 0) {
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

void MeasureOverhead(const Folders& folders, int images) {
  WriteSettings(folders, folders.hot, Quote(folders.program + "vornel-test-engine") + " %ImgF%", 20);
  Watcher watcher(folders.program + "vornel-watch", folders.root);
  std::vector<double> times;
  for (int i = 0; i < images; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "img%04d", i);
    const std::string image = folders.hot + "/" + name + ".png";
    const std::string text = folders.hot + "/" + name + ".txt";
    // Written under a hidden name and renamed, so that it arrives whole.
    WriteBytes(folders.hot + "/.arriving", std::string("image ") + name + "\n");
    const auto arrived = Clock::now();
    fs::rename(folders.hot + "/.arriving", image);
    while (!fs::exists(text) && MsSince(arrived) < 30000) {
      watcher.Drain(0);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!fs::exists(text)) {
      std::fprintf(stderr, "bench-pipeline: no text for %s within 30 s\n", name);
      return;
    }
    times.push_back(MsSince(arrived));
  }
  std::printf("Arrival to text file, instant test engine, %d images:\n", images);
  std::printf("  median %.1f ms   p10 %.1f ms   p90 %.1f ms   min %.1f ms   max %.1f ms\n",
              Percentile(times, 0.5), Percentile(times, 0.1), Percentile(times, 0.9),
              *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
  std::printf("  (includes the loop's 100 ms pause between passes, 50 ms on average,\n"
              "   and the engine's page opened through xdg-open and the relay)\n");
  std::fflush(stdout);
}

// The engine's own part of the time: the test engine run directly, which
// writes its page and opens it through xdg-open and the relay.
void MeasureEngineAlone(const Folders& folders, int runs) {
  const std::string image = folders.root + "/engine-alone.png";
  WriteBytes(image, "image\n");
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      const std::string engine = folders.program + "vornel-test-engine";
      execl(engine.c_str(), engine.c_str(), image.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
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

void MeasureIdle(const Folders& folders, int images, int seconds) {
  const std::string hot = folders.root + "/idle-hot";
  fs::create_directories(hot);
  for (int i = 0; i < images; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/scan%05d.jpg", i);
    WriteBytes(hot + name, "x");
  }
  // No engine and no wait: every image is handled (and remembered) at once.
  WriteSettings(folders, hot, ":", 0);
  Watcher watcher(folders.program + "vornel-watch", folders.root);
  const auto start = Clock::now();
  while (watcher.Lines() < images && MsSince(start) < 600000) {
    if (!watcher.Drain(200)) break;
  }
  if (watcher.Lines() < images) {
    std::fprintf(stderr, "bench-pipeline: only %ld of %d images handled\n", watcher.Lines(), images);
    return;
  }
  std::printf("Handled %d images without an engine in %.1f s\n", images, MsSince(start) / 1000.0);
  std::fflush(stdout);

  const long ticksBefore = CpuTicks(watcher.Pid());
  const auto idleStart = Clock::now();
  while (MsSince(idleStart) < seconds * 1000.0) watcher.Drain(200);
  const long ticksAfter = CpuTicks(watcher.Pid());
  const double cpuSeconds = static_cast<double>(ticksAfter - ticksBefore) / static_cast<double>(sysconf(_SC_CLK_TCK));
  const double wallSeconds = MsSince(idleStart) / 1000.0;
  std::printf("Idle loop with %d handled images in the folder, over %.1f s:\n", images, wallSeconds);
  std::printf("  CPU %.1f %% of one core (%.2f s of CPU time)\n", 100.0 * cpuSeconds / wallSeconds,
              cpuSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  int images = 100;
  int idleImages = 10000;
  int idleSeconds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (option == "--images") {
      images = value;
    } else if (option == "--idle-images") {
      idleImages = value;
    } else if (option == "--idle-seconds") {
      idleSeconds = value;
    } else {
      std::fprintf(stderr, "usage: bench-pipeline [--images N] [--idle-images N] [--idle-seconds S]\n");
      return 2;
    }
  }
  const auto folders = SetUp();
  if (!folders) return 1;
  if (images > 0) {
    MeasureOverhead(*folders, images);
    MeasureEngineAlone(*folders, 20);
  }
  if (idleImages > 0) MeasureIdle(*folders, idleImages, idleSeconds);
  std::error_code ignored;
  fs::remove_all(folders->root, ignored);
  return 0;
}

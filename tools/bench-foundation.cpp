// Prints the relay's start-to-exit time (median of 100 runs) and the time
// FindImages takes on a folder of 10,000 files.
//   build/bin/bench-foundation
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/find_files.h"
#include "platform/fs.h"
#include "platform/run_command.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Takes its copy by value so the sort leaves the caller's vector alone; for an even count it
// returns the upper of the two middle values, and it needs at least one value.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times one run with a one-minute limit; a run that fails to start is reported, but its elapsed
// time is still returned and counted in the median.
double RunOnce(const std::string& program, const std::string& argument) {
  vornel::CommandOptions options;
  options.limitMs = 60000;
  options.passOutputThrough = true;
  vornel::CommandResult result;
  std::string error;
  const auto start = Clock::now();
  if (!vornel::RunCommand({program, argument}, options, result, error)) {
    std::fprintf(stderr, "bench-foundation: %s\n", error.c_str());
  }
  return MillisecondsSince(start);
}

}  // namespace

int main() {
  // The process id keeps this work folder apart from that of any other run going on at the same
  // time.
  const fs::path work = fs::temp_directory_path() / ("vornel-bench-" + std::to_string(getpid()));
  fs::create_directories(work / "prog");
  fs::create_directories(work / "hot");
  const fs::path relay = work / "prog" / "Vornel";
  // The relay runs from a copy in a folder of its own inside the work folder, which is removed at
  // the end.
  fs::copy_file(vornel::ProgramFolder() + "Vornel", relay);
  std::ofstream(work / "page.htm") << "<p>x</p>";

  std::vector<double> relayMs;
  for (int i = 0; i < 100; ++i) relayMs.push_back(RunOnce(relay.string(), (work / "page.htm").string()));
  std::vector<double> missingMs;
  // A page that does not exist times the relay's start and exit with nothing to write.
  for (int i = 0; i < 100; ++i) missingMs.push_back(RunOnce(relay.string(), (work / "none.htm").string()));
  std::printf("relay, existing page (writes Flag.txt): median %.2f ms over 100 runs (target < 20 ms)\n",
              Median(relayMs));
  std::printf("relay, missing page (writes nothing):   median %.2f ms over 100 runs\n", Median(missingMs));

  const char* extensions[] = {".jpg", ".tif", ".png", ".bmp", ".txt"};
  // The index modulo 5 cycles the five extensions, giving 2,000 empty files of each.
  for (int i = 0; i < 10000; ++i)
    std::ofstream(work / "hot" / ("scan" + std::to_string(i) + extensions[i % 5]));
  const std::string prefix = (work / "hot").string() + "/";
  std::vector<double> listMs;
  std::size_t found = 0;
  // Twenty listings of the same folder; found keeps the count of the last one.
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    found = vornel::FindImageList(prefix, vornel::kImageExtensions).size();
    listMs.push_back(MillisecondsSince(start));
  }
  std::printf("FindImages, 10,000 files (%zu images): median %.2f ms over 20 runs (target < 20 ms)\n", found,
              Median(listMs));
  fs::remove_all(work);
  return 0;
}

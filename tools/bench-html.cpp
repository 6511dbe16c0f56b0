// Speed of HTML to text: pages per second and MB per second on the corpus
// pages and on a page of about 1 MB, for our conversion and for headless
// Chromium (when it is installed) rendering the same pages in the same run,
// and the ratio of the two; the peak memory of reading, converting and
// writing a page of PAGE_MB megabytes (50 unless given) beside its size;
// then the time of deeply nested markup, of deep or wide markup without text
// beside an ordinary page of the same size. The peak memory is measured for
// a page of 200 MB as well.
//
// Usage: bench-html CORPUS_FOLDER [SECONDS [PAGE_MB]]
//   e.g. build/bin/bench-html tests/html/corpus
// Chromium's figure is the time one browser page takes to load every page
// into a frame and read each body's outerText, measured inside the browser
// (its start and end are not counted). Both sides run on the same machine in
// the same run, so the ratio holds even when the machine is busy.

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/text_files.h"
#include "html/document.h"
#include "html/to_text.h"
#include "platform/run_command.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Figures {
  double pagesPerSecond = 0;
  double megabytesPerSecond = 0;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::size_t TotalBytes(const std::vector<std::string>& pages) {
  std::size_t total = 0;
  for (const auto& page : pages) total += page.size();
  return total;
}

// Converts the pages again and again for at least the given time.
Figures OurSpeed(const std::vector<std::string>& pages, double minimumSeconds) {
  std::size_t rounds = 0;
  std::size_t sink = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    for (const auto& page : pages) sink += vornel::RenderBodyText(page).size();
    ++rounds;
    elapsed = Seconds(Clock::now() - start);
  } while (elapsed < minimumSeconds);
  if (sink == 0) std::printf("(no text at all)\n");
  const double count = static_cast<double>(rounds * pages.size());
  return {count / elapsed, static_cast<double>(rounds * TotalBytes(pages)) / 1e6 / elapsed};
}

// A page of about the given size as an OCR engine writes it: styled
// paragraphs, tables of recognised text, pictures and absolutely placed blocks.
std::string LargePage(std::size_t bytes) {
  std::string page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
      "<style>.s0{font:10pt Arial}.s1{font:bold 12pt Times New Roman}.h{display:none}</style></head><body>\n";
  page.reserve(bytes + 1000);
  for (int block = 0; page.size() < bytes; ++block) {
    page += "<p align=\"justify\"><font face=\"Times New Roman\" size=\"3\"><span class=\"s1\">Раздел " +
            std::to_string(block) + ".</span> <span class=\"s0\">Распознанный текст страницы, the recognised\n"
            "text of a page with words &amp; entities &laquo;in quotes&raquo;, split</span><span class=\"s0\"> "
            "into runs of one style each.</span></font></p>\n";
    page += "<table border=\"1\"><tr><td><p>Ячейка</p></td><td>" + std::to_string(block) +
            "</td><td>12,50&nbsp;&euro;</td></tr><tr><td>second row</td><td></td><td>end</td></tr></table>\n";
    page += "<div style=\"position:absolute;left:" + std::to_string(block % 500) +
            "px;top:10px\"><img src=\"pic.png\" alt=\"picture\"> placed block</div>"
            "<span class=\"h\">hidden layer</span><br>\n";
  }
  page += "</body></html>\n";
  return page;
}

// Elements nested depth deep, each with a word: the page whose parse cost
// grew with the square of its depth.
std::string DeepPage(int depth) {
  std::string page = "<html><body>";
  for (int i = 0; i < depth; ++i) page += "<div>w";
  for (int i = 0; i < depth; ++i) page += "</div>";
  return page + "</body></html>";
}

// Seconds for one conversion of the page; with limited false, for the parse
// alone of the page as it is, without the depth limit (the reference).
double DeepSeconds(const std::string& page, bool limited) {
  const auto start = Clock::now();
  if (limited) {
    if (vornel::RenderBodyText(page).empty()) std::printf("(no text at all)\n");
  } else {
    const vornel::HtmlDocument document(page);
    if (!document.output()) std::printf("(no parse)\n");
  }
  return Seconds(Clock::now() - start);
}

// Runs a command line with /bin/sh, its output passed through, up to a limit;
// the exit code, or -1 when it could not start or was killed at the limit.
int RunShell(const std::string& commandLine, unsigned limitMs) {
  vornel::CommandOptions options;
  options.limitMs = limitMs;
  options.passOutputThrough = true;
  vornel::CommandResult result;
  std::string error;
  if (!vornel::RunCommand({"/bin/sh", "-c", commandLine}, options, result, error)) return -1;
  return result.timedOut ? -1 : result.exitCode;
}

bool HaveChromium() { return RunShell("command -v chromium >/dev/null 2>&1", 10000) == 0; }

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Headless Chromium loads each file `rounds` times into frames of one page
// and reads every frame's body.outerText once all are loaded; the page
// measures that itself (performance.now() from its start to its load event),
// so the browser's own start and end are not counted. Returns the seconds,
// negative when the run failed; runSeconds receives the whole run's time.
double ChromiumSeconds(const std::string& work, const std::vector<std::string>& files, int rounds,
                       double& runSeconds) {
  std::string wrapper =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>const t0 = performance.now();</script></head>\n"
      "<body onload=\"let chars = 0;\n"
      "  for (const frame of document.querySelectorAll('iframe'))\n"
      "    chars += frame.contentDocument.body ? frame.contentDocument.body.outerText.length : 0;\n"
      "  document.getElementById('out').textContent = 'DONE ' + chars + ' MS ' + (performance.now() - t0);\">\n"
      "<pre id=\"out\"></pre>\n";
  for (int r = 0; r < rounds; ++r)
    for (const auto& file : files) wrapper += "<iframe src=\"file://" + file + "\"></iframe>\n";
  wrapper += "</body></html>\n";
  const std::string wrapperPath = work + "/wrapper.html";
  WriteBytes(wrapperPath, wrapper);
  const std::string dom = work + "/dom.html";
  const std::string command =
      "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir='" + work + "/profile' --allow-file-access-from-files "
      "--dump-dom 'file://" + wrapperPath + "' > '" + dom + "' 2>/dev/null";
  const auto start = Clock::now();
  const int status = RunShell(command, 600000);
  runSeconds = Seconds(Clock::now() - start);
  // The script's own text holds the words too; the result is in the <pre>.
  const std::string result = ReadBytes(dom);
  const std::string marker = "<pre id=\"out\">DONE ";
  const std::size_t at = result.find(marker);
  long chars = 0;
  double milliseconds = 0;
  if (status != 0 || at == std::string::npos ||
      std::sscanf(result.c_str() + at + marker.size(), "%ld MS %lf", &chars, &milliseconds) != 2 ||
      milliseconds <= 0) {
    std::printf("  chromium run failed\n");
    return -1;
  }
  return milliseconds / 1000.0;
}

// The browser's figures for the pages.
bool ChromiumSpeed(const std::string& work, const std::vector<std::string>& pages, int rounds, Figures& figures) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    files.push_back(work + "/page" + std::to_string(i) + ".htm");
    WriteBytes(files.back(), pages[i]);
  }
  double runSeconds = 0;
  const double seconds = ChromiumSeconds(work, files, rounds, runSeconds);
  if (seconds <= 0) return false;
  std::printf("  %.2f s in the page, %.2f s for the whole browser run\n", seconds, runSeconds);
  figures.pagesPerSecond = static_cast<double>(pages.size() * rounds) / seconds;
  figures.megabytesPerSecond = static_cast<double>(TotalBytes(pages) * rounds) / 1e6 / seconds;
  return true;
}

void Report(const char* what, const Figures& ours, const Figures* browser) {
  std::printf("%-14s ours:     %10.1f pages/s %8.2f MB/s\n", what, ours.pagesPerSecond, ours.megabytesPerSecond);
  if (!browser) return;
  std::printf("%-14s chromium: %10.2f pages/s %8.2f MB/s\n", what, browser->pagesPerSecond,
              browser->megabytesPerSecond);
  std::printf("%-14s ratio:    %10.0f times the browser's speed\n", what,
              ours.pagesPerSecond / browser->pagesPerSecond);
}

// Reads, converts and writes a page of the given size the way the pipeline
// does, in a process of its own (vornel-html2text, beside this program),
// and prints that process's peak memory beside the page's size. Run before
// any browser: the figure is the largest of this program's children.
void PageMemory(double megabytes) {
  std::string pattern = (fs::temp_directory_path() / "bench-html-page-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return;
  const std::string work = pattern;
  const std::string pagePath = work + "/page.htm";
  WriteBytes(pagePath, LargePage(static_cast<std::size_t>(megabytes * 1e6)));
  const auto pageBytes = static_cast<double>(fs::file_size(pagePath));
  const std::string converter = (fs::canonical("/proc/self/exe").parent_path() / "vornel-html2text").string();
  const int status = RunShell("'" + converter + "' '" + pagePath + "' '" + work + "/page.txt'", 600000);
  const auto textBytes = static_cast<double>(fs::exists(work + "/page.txt") ? fs::file_size(work + "/page.txt") : 0);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const double peak = usage.ru_maxrss * 1024.0;
  if (status != 0) {
    std::printf("page memory: vornel-html2text failed (%d)\n", status);
  } else {
    std::printf("page of %.1f MB (text %.1f MB): read, convert and write peak at %.1f MB, %.1f times the page "
                "(goal: within about 4 times)\n",
                pageBytes / 1e6, textBytes / 1e6, peak / 1e6, peak / pageBytes);
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: bench-html CORPUS_FOLDER [SECONDS [PAGE_MB]]\n");
    return 2;
  }
  const double seconds = argc >= 3 ? std::atof(argv[2]) : 3.0;
  const double pageMegabytes = argc == 4 ? std::atof(argv[3]) : 50.0;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(argv[1]))
    if (entry.path().extension() == ".htm") names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    std::fprintf(stderr, "bench-html: no .htm pages in %s\n", argv[1]);
    return 1;
  }
  // The pages as the pipeline hands them over.
  std::vector<std::string> corpus;
  for (const auto& name : names) corpus.push_back(vornel::LoadPageRetry(name));
  const std::vector<std::string> large = {LargePage(1000000)};

  std::printf("corpus: %zu pages, %.2f MB; large page: %.2f MB\n", corpus.size(), TotalBytes(corpus) / 1e6,
              TotalBytes(large) / 1e6);
  const Figures ourCorpus = OurSpeed(corpus, seconds);
  const Figures ourLarge = OurSpeed(large, seconds);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory of the conversion process: %.1f MB\n", usage.ru_maxrss / 1024.0);
  PageMemory(pageMegabytes);
  // And of a page of 200 MB; the peak of the children so far is this one's,
  // being the largest.
  if (pageMegabytes < 200) PageMemory(200);

  Figures browserCorpus, browserLarge;
  bool haveBrowser = HaveChromium();
  if (haveBrowser) {
    std::string pattern = (fs::temp_directory_path() / "bench-html-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const std::string work = pattern;
    std::printf("chromium, corpus pages loaded 3 times:\n");
    haveBrowser = ChromiumSpeed(work, corpus, 3, browserCorpus);
    std::printf("chromium, large page loaded 5 times:\n");
    haveBrowser = haveBrowser && ChromiumSpeed(work, large, 5, browserLarge);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    if (!haveBrowser) std::printf("chromium failed; no browser figures\n");
  } else {
    std::printf("chromium not installed (tools/record-browser-text.sh installs it); no browser figures\n");
  }
  Report("corpus", ourCorpus, haveBrowser ? &browserCorpus : nullptr);
  Report("1 MB page", ourLarge, haveBrowser ? &browserLarge : nullptr);

  // Deep markup: the whole conversion at growing depths beside the parse of
  // the same pages without the depth limit (only the smaller ones: the
  // parse alone grows with the square of the depth).
  for (const int depth : {20000, 200000}) {
    const std::string page = DeepPage(depth);
    std::printf("deep markup %6d elements (%.2f MB): ours %6.2f s", depth, page.size() / 1e6,
                DeepSeconds(page, true));
    if (depth <= 20000) std::printf(", parse without the limit %6.2f s", DeepSeconds(page, false));
    std::printf("\n");
  }

  // Deep or wide markup without text (unclosed or empty blocks) beside an
  // ordinary page of the same size: a conversion in time linear in the page
  // takes about as long per megabyte for both.
  const struct {
    const char* what;
    const char* part;
    int count;
  } hostile[] = {
      {"unclosed <div>", "<div>", 100000},
      {"unclosed <div>", "<div>", 1000000},
      {"empty <p>", "<p>", 100000},
  };
  for (const auto& h : hostile) {
    // Text before them: the line breaks of the empty blocks wait for text
    // to follow only once there is text.
    std::string page = "<html><body><p>start</p>";
    for (int i = 0; i < h.count; ++i) page += h.part;
    page += "end</body></html>";
    const double ours = DeepSeconds(page, true);
    const double ordinary = DeepSeconds(LargePage(page.size()), true);
    std::printf("%8d %-15s (%.2f MB): %6.2f s; an ordinary page of that size %6.2f s (%.1f times)\n", h.count,
                h.what, page.size() / 1e6, ours, ordinary, ours / ordinary);
  }
  return 0;
}

// The engine resident for a runner's slot: with a run folder in its
// environment the engine command hands its image to the slot's resident
// engine (starting it when none answers) and still writes and hands over the
// page itself. Real processes throughout: the engine commands, the resident
// engine they start, the relay, and a stand-in runner process.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "tests/ocr/ocr_fixture.h"

namespace vornel::test {
namespace {

namespace fs = std::filesystem;

const std::string kEnglishPage =
    "The quick brown fox jumps over the lazy dog.\n"
    "Invoice 2041 was paid on 14 March for 385 pounds.\n"
    "Every page is read into a plain text file.";

const std::string kRussianPage =
    "Съешь же ещё этих мягких французских булок, да выпей чаю.\n"
    "Счёт 2041 оплачен 14 марта на сумму 385 рублей.";

std::string TextOfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Field n (from 1) of /proc/PID/stat, after the command's name.
std::string StatField(int pid, int n) {
  const std::string stat = TextOfFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return {};
  std::istringstream fields(stat.substr(nameEnd + 1));
  std::string field;
  for (int i = 3; i <= n; ++i) fields >> field;
  return field;
}

class OcrResidentEngine : public OcrProgramFixture {
 protected:
  void SetUp() override {
    OcrProgramFixture::SetUp();
    runFolder = root / "run";
    ASSERT_EQ(mkdir(runFolder.c_str(), 0700), 0);
  }

  // The engine command on the image as a slot's runner starts it.
  CommandResult RunEngine(const std::string& image, const std::string& slot = "1",
                          const std::vector<std::string>& more = {}) {
    std::vector<std::string> env = {"VORNEL_RUN_FOLDER=" + runFolder, "VORNEL_ENGINE_SLOT=" + slot};
    env.insert(env.end(), more.begin(), more.end());
    return Run({engine(), "--lang", "eng+rus", image}, env);
  }

  // The pages handed over since the last call: each page's HTML with its own
  // name written as PAGE, so that pages of two runs compare. Each page's
  // picture is checked to be the image, then page, picture and "Flag.txt"
  // are removed.
  std::vector<std::string> HandedPages(const std::string& image) {
    std::vector<std::string> pages;
    const std::string flag = ReadFile(flagFile());
    std::size_t start = 0;
    while (start < flag.size()) {
      const std::size_t end = flag.find("\r\n", start);
      if (end == std::string::npos) break;
      const std::string pagePath = flag.substr(start, end - start);
      start = end + 2;
      EXPECT_EQ(pagePath.rfind(tmp + "/", 0), 0u) << pagePath;
      const std::string base = fs::path(pagePath).stem().string();
      std::string html = ReadFile(pagePath);
      for (std::size_t at = html.find(base); at != std::string::npos; at = html.find(base, at)) {
        html.replace(at, base.size(), "PAGE");
      }
      pages.push_back(html);
      const std::string picture = tmp + "/" + base + "_1" + fs::path(image).extension().string();
      EXPECT_EQ(ReadFile(picture), ReadFile(image)) << picture;
    }
    for (const auto& name : TempFiles()) fs::remove(tmp + "/" + name);
    fs::remove(flagFile());
    return pages;
  }

  // The resident engines of this test's programs that run now.
  std::vector<int> ResidentEngines() const {
    std::vector<int> pids;
    const std::string wanted = engine() + std::string(1, '\0') + "--resident-slot" + std::string(1, '\0');
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const int pid = std::stoi(name);
      if (TextOfFile("/proc/" + name + "/cmdline").rfind(wanted, 0) != 0) continue;
      if (StatField(pid, 3) == "Z") continue;
      pids.push_back(pid);
    }
    return pids;
  }

  // Waits (generously: the machine may be busy) until no resident engine of
  // this test runs; true when none does.
  bool ResidentEnginesEnd() const {
    for (int i = 0; i < 600; ++i) {
      if (ResidentEngines().empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // A long page (the page ten times over), so that a resident engine is
  // still on it a while after it took it.
  std::string LongImage(const std::string& page) {
    const std::string image = hot + "/long.png";
    std::vector<std::string> append = {"convert"};
    for (int i = 0; i < 10; ++i) append.push_back(page);
    append.insert(append.end(), {"-append", image});
    EXPECT_EQ(Run(append).exitCode, 0);
    return image;
  }

  // Waits until the resident engine has taken an image: it then holds a
  // connection beside its listening socket. True when it did.
  static bool TakesAnImage(int server) {
    const auto sockets = [&] {
      int count = 0;
      std::error_code ec;
      for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(server) + "/fd", ec)) {
        if (fs::read_symlink(fd.path(), ec).string().rfind("socket:", 0) == 0) ++count;
      }
      return count;
    };
    for (int i = 0; i < 1200; ++i) {
      if (sockets() >= 2) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  // Recognises the page once, so that the slot has its resident engine:
  // its process id.
  int StartResidentEngine(const std::string& page) {
    EXPECT_EQ(RunEngine(page).exitCode, 0);
    HandedPages(page);
    const std::vector<int> running = ResidentEngines();
    EXPECT_EQ(running.size(), 1u);
    return running.empty() ? 0 : running[0];
  }

  // The next image gets its page from a new resident engine, not server.
  void ExpectTheNextImageGetsANewResidentEngine(const std::string& page, int server) {
    EXPECT_EQ(RunEngine(page).exitCode, 0);
    EXPECT_EQ(HandedPages(page).size(), 1u);
    const std::vector<int> next = ResidentEngines();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NE(next[0], server);
  }

  std::string runFolder;
};

TEST_F(OcrResidentEngine, APageThroughTheResidentEngineEqualsTheOneRecognisedInProcess) {
  struct Image {
    std::string name;
    const std::string* text;
  };
  const std::vector<Image> images = {{"english.png", &kEnglishPage}, {"russian.tif", &kRussianPage},
                                     {"english.jpg", &kEnglishPage}};
  int server = 0;
  for (const auto& image : images) {
    const std::string path = hot + "/" + image.name;
    RenderPage(*image.text, path);
    const CommandResult alone = Run({engine(), "--lang", "eng+rus", path});
    ASSERT_EQ(alone.exitCode, 0) << alone.errors;
    const std::vector<std::string> inProcess = HandedPages(path);
    ASSERT_EQ(ResidentEngines().size(), server == 0 ? 0u : 1u)
        << "an engine without a run folder started a resident engine";

    const CommandResult resident = RunEngine(path);
    EXPECT_EQ(resident.exitCode, 0) << resident.errors;
    EXPECT_EQ(resident.output, alone.output);
    EXPECT_EQ(resident.errors, alone.errors);
    ASSERT_EQ(inProcess.size(), 1u) << image.name;
    EXPECT_EQ(HandedPages(path), inProcess) << image.name;

    // The same resident engine serves every image of the slot.
    const std::vector<int> running = ResidentEngines();
    ASSERT_EQ(running.size(), 1u) << image.name;
    if (server == 0) server = running[0];
    EXPECT_EQ(running[0], server) << image.name;
    // It left the engine's session: a runner waiting for that session does
    // not wait for it.
    EXPECT_EQ(StatField(server, 6), std::to_string(server));
    EXPECT_EQ(TextOfFile(runFolder + "/ocr-slot-1.pid"), std::to_string(server) + "\n");
  }
}

TEST_F(OcrResidentEngine, TwoEnginesAtOnceInOneSlotStartOneResidentEngineAndBothGiveTheirPages) {
  const std::string first = hot + "/first.png";
  const std::string second = hot + "/second.bmp";
  RenderPage(kEnglishPage, first);
  RenderPage(kRussianPage, second);
  // Each engine has a temporary folder of its own, as each slot has.
  const std::string otherTmp = root / "tmp2";
  fs::create_directories(otherTmp);
  CommandResult firstRun;
  CommandResult secondRun;
  std::thread other([&] { secondRun = RunEngine(second, "1", {"TMPDIR=" + otherTmp}); });
  firstRun = RunEngine(first);
  other.join();
  EXPECT_EQ(firstRun.exitCode, 0) << firstRun.errors;
  EXPECT_EQ(secondRun.exitCode, 0) << secondRun.errors;
  EXPECT_EQ(ResidentEngines().size(), 1u);

  // Both pages were handed over, each from its own temporary folder.
  const std::string flag = ReadFile(flagFile());
  EXPECT_EQ(std::count(flag.begin(), flag.end(), '\n'), 2) << flag;
  std::vector<std::string> texts;
  for (const auto& folder : {tmp, otherTmp}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ".htm") texts.push_back(ReadFile(entry.path().string()));
    }
  }
  ASSERT_EQ(texts.size(), 2u);
  const bool inOrder = texts[0].find("quick brown fox") != std::string::npos;
  EXPECT_NE(texts[inOrder ? 0 : 1].find("quick brown fox"), std::string::npos);
  EXPECT_NE(texts[inOrder ? 1 : 0].find("французских"), std::string::npos);

  // Another slot gets a resident engine of its own.
  const CommandResult thirdRun = RunEngine(first, "2");
  EXPECT_EQ(thirdRun.exitCode, 0) << thirdRun.errors;
  EXPECT_EQ(ResidentEngines().size(), 2u);
  EXPECT_TRUE(fs::exists(runFolder + "/ocr-slot-2.sock"));
}

TEST_F(OcrResidentEngine, AResidentEngineKilledInTheMiddleOfAPageLeavesThePageToItsEngine) {
  const std::string warm = hot + "/warm.png";
  RenderPage(kEnglishPage, warm);
  const int server = StartResidentEngine(warm);
  ASSERT_NE(server, 0);

  const std::string image = LongImage(warm);
  CommandResult run;
  std::thread client([&] { run = RunEngine(image); });
  EXPECT_TRUE(TakesAnImage(server)) << "the engine never reached its resident engine";
  ASSERT_EQ(kill(server, SIGKILL), 0);
  client.join();

  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<std::string> pages = HandedPages(image);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("quick brown fox"), std::string::npos) << pages[0];

  ExpectTheNextImageGetsANewResidentEngine(warm, server);
}

TEST_F(OcrResidentEngine, AnEngineKilledInTheMiddleOfAPageEndsItsResidentEngineAndTheNextImageGetsANewOne) {
  const std::string warm = hot + "/warm.png";
  RenderPage(kEnglishPage, warm);
  const int server = StartResidentEngine(warm);
  ASSERT_NE(server, 0);

  // The runner kills an engine that outlives its limit; its image may be
  // one that never ends, which must not hold up the slot.
  const std::string image = LongImage(warm);
  ChildProcess engineCommand;
  std::string error;
  ASSERT_TRUE(engineCommand.Start("exec env VORNEL_RUN_FOLDER='" + runFolder + "' TMPDIR='" + tmp + "' '" + engine() +
                                      "' --lang eng+rus '" + image + "'",
                                  error))
      << error;
  ASSERT_TRUE(TakesAnImage(server));
  KillProcessSession(engineCommand.Pid());
  engineCommand.WaitFor(10000);
  EXPECT_TRUE(ResidentEnginesEnd());
  ExpectTheNextImageGetsANewResidentEngine(warm, server);
}

TEST_F(OcrResidentEngine, NothingStaysRunningOnceTheRunFolderOrTheRunnerIsGone) {
  const std::string image = hot + "/page.png";
  RenderPage(kEnglishPage, image);
  struct Ending {
    std::string name;
    bool runnerDies;  // else the run folder goes
  };
  for (const Ending& ending : {Ending{"the run folder removed", false}, Ending{"the runner killed", true}}) {
    // A stand-in for the runner: a process that runs until it is killed.
    ChildProcess runner;
    std::string error;
    ASSERT_TRUE(runner.Start("exec sleep 600", error)) << error;
    const CommandResult run = RunEngine(image, "1", {"VORNEL_RUNNER_PID=" + std::to_string(runner.Pid())});
    ASSERT_EQ(run.exitCode, 0) << ending.name << ": " << run.errors;
    HandedPages(image);
    ASSERT_EQ(ResidentEngines().size(), 1u) << ending.name;

    if (ending.runnerDies) {
      ASSERT_TRUE(KillProcessById(runner.Pid()));
      runner.WaitFor(10000);
    } else {
      fs::remove_all(runFolder);
    }
    EXPECT_TRUE(ResidentEnginesEnd()) << ending.name;
    if (!ending.runnerDies) KillProcessById(runner.Pid());
    fs::remove_all(runFolder);
    ASSERT_EQ(mkdir(runFolder.c_str(), 0700), 0);
  }
}

}  // namespace
}  // namespace vornel::test

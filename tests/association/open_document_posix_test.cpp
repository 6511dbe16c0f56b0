// OpenDocument's hand-over to the opener: one argument, a bounded wait, and
// an opener that outlives the wait left running without a zombie. A recording
// stand-in for xdg-open takes its place here; the real one is used by the
// association tests.
#include "platform/open_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/association/association_env.h"

namespace vornel {
namespace {

using test::ReadFile;

class OpenDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { env.Set("PATH", dir.path() + ":/usr/bin:/bin"); }

  void Opener(const std::string& body) {
    test::WriteScript(dir / "xdg-open", "printf '%s\\n' \"$@\" > " + *QuoteArgument(dir / "args.txt") + "\n" + body);
  }

  test::TempDir dir;
  test::ScopedEnvironment env;
};

TEST_F(OpenDocumentTest, ThePathIsOneArgumentAndTheOpenersAnswerCounts) {
  struct Case {
    std::string path;
    std::string body;
    bool opened;
    std::string args;
  };
  const std::vector<Case> cases = {
      {"/tmp/page one.htm", "exit 0\n", true, "/tmp/page one.htm\n"},
      {"/tmp/$(x) `y` 'z';.htm", "exit 0\n", true, "/tmp/$(x) `y` 'z';.htm\n"},
      {"-n.htm", "exit 0\n", true, "./-n.htm\n"},
      {"/tmp/p.htm", "exit 3\n", false, "/tmp/p.htm\n"},
      {"/tmp/p.htm", "kill -9 $$\n", false, "/tmp/p.htm\n"},
  };
  for (const auto& c : cases) {
    Opener(c.body);
    EXPECT_EQ(OpenDocument(c.path), c.opened) << c.path << " " << c.body;
    EXPECT_EQ(ReadFile(dir / "args.txt"), c.args) << c.path;
  }
  EXPECT_FALSE(OpenDocument(""));
}

TEST_F(OpenDocumentTest, NoOpenerIsAFailure) {
  env.Set("PATH", dir.path());
  EXPECT_FALSE(OpenDocument("/tmp/p.htm"));
}

TEST_F(OpenDocumentTest, AnOpenerStillRunningAtTheLimitIsLeftRunningOnItsOwn) {
  // The opener stays as long as the application it started, then leaves a mark.
  Opener("sleep 1\ntouch " + *QuoteArgument(dir / "ended") + "\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(OpenDocument("/tmp/p.htm", 200));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_FALSE(test::Exists(dir / "ended"));
  // It was not killed: it finishes by itself.
  for (int i = 0; i < 100 && !test::Exists(dir / "ended"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(test::Exists(dir / "ended"));
}

}  // namespace
}  // namespace vornel

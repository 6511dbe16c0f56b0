// One image's page turned into its text file, with a limit on the
// conversion: a page that takes too long ends with a line naming the image,
// which stays; one within the limit gives its text and the image goes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pipeline/headless_front_end.h"
#include "pipeline/html_to_text.h"
#include "pipeline/image_steps.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Each reading of the time finds it 100 ms later: however fast the machine,
// a long conversion reads it often enough to pass any limit.
class TickingClock : public Clock {
 public:
  std::uint32_t TickCount() override { return now += 100; }
  void Sleep(unsigned milliseconds) override { now += milliseconds; }
  void Beep() override {}

  std::uint32_t now = 5000;
};

class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) { SetClock(&clock); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

std::string Repeated(const std::string& part, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += part;
  return text;
}

TEST(ConvertAndStore, AConversionPastItsLimitEndsWithALineAndKeepsTheImage) {
  test::ScopedEnv ansi("VORNEL_ANSI_CODEPAGE", "UTF-8");
  TickingClock clock;
  const ScopedClock useClock(clock);
  const struct {
    const char* what;
    std::string page;
    std::uint32_t limitMs;
    bool converted;
  } cases[] = {
      {"deep markup past the limit", "<html><body>" + Repeated("<div>слово ", 20000), 1000, false},
      {"many paragraphs past the limit", "<html><body>" + Repeated("<p>слово</p>", 20000), 1000, false},
      {"a short page within the limit", "<html><body><p>Текст</p></body></html>", 60000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir hot, engine;
    const std::string imagePath = hot / "scan.jpg";
    const std::string pagePath = engine / "FR1.htm";
    WriteFile(imagePath, "image");
    WriteFile(pagePath, c.page);
    pipeline_detail::HandedImage image{imagePath, {}, {}};
    ASSERT_TRUE(IdentityOf(imagePath, image.file));
    ASSERT_TRUE(IdentityOf(hot.path(), image.folder));
    HeadlessFrontEnd frontEnd;
    frontEnd.CurrentSettings().deleteImages = true;
    RunMemory memory;

    const pipeline_detail::HandOff end = pipeline_detail::ConvertAndStore(
        frontEnd, memory, image, pagePath, hot.path(), {}, ConversionDeadline{TickCount(), c.limitMs});

    const std::vector<std::string>& log = frontEnd.CurrentRun().log;
    if (c.converted) {
      EXPECT_EQ(end, pipeline_detail::HandOff::Converted);
      EXPECT_EQ(ReadFile(hot / "scan.txt"), "Текст\r\n");
      EXPECT_FALSE(Exists(imagePath));
    } else {
      EXPECT_EQ(end, pipeline_detail::HandOff::Reported);
      EXPECT_EQ(log, std::vector<std::string>{"Ошибка , страница для " + imagePath +
                                              " не переведена в текст за 1 с: файл не удалён, страница оставлена " +
                                              pagePath});
      EXPECT_TRUE(Exists(imagePath));
      EXPECT_TRUE(Exists(pagePath));
      EXPECT_FALSE(Exists(hot / "scan.txt"));
    }
    EXPECT_EQ(frontEnd.CurrentRun().status, "Гуд (complete)");
    EXPECT_FALSE(frontEnd.busy);
  }
}

}  // namespace
}  // namespace vornel

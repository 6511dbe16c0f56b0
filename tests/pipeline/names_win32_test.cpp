// The whole pipeline under Windows with names outside a Russian Windows's
// ANSI and OEM code pages: the batch file holds their 8.3 short names. Run
// under Wine with the code pages of a Russian Windows (ANSI 1251, OEM 866)
// but a UTF-8 Unix locale, in which Wine can store such names at all.
#include "tests/pipeline/pipeline_win32_fixture.h"

#include "platform/run_lock.h"

namespace vornel::test {
namespace {

TEST_F(PipelineWindows, ImagesNamedOutsideTheCodePagesBecomeText) {
  ASSERT_EQ(GetACP(), 1251u);
  ASSERT_EQ(GetOEMCP(), 866u);
  // Every text is in the ANSI code page, "?" for each character of the
  // name it cannot hold.
  const std::string page = "\r\n\r\n\xD2\xE5\xEA\xF1\xF2 \xF1\xF2\xF0\xE0\xED\xE8\xF6\xFB\r\n";  // in CP1251
  const struct {
    std::string name;
    std::string text;  // the bytes of its text file
  } cases[] = {
      {"Ελληνικά 1.png", "Page of ???????? 1.png" + page},
      {"漢字.png", "Page of ??.png" + page},
      {"naïve café.png", "Page of na?ve caf?.png" + page},
      {"smile \xF0\x9F\x98\x80.png", "Page of smile ?.png" + page},
      // "€" is in the ANSI code page, not in the OEM one: a short name in
      // the batch file, a text in CP1251.
      {"Иван € 5.png", "Page of \xC8\xE2\xE0\xED \x88 5.png" + page},
  };
  std::vector<std::string> names;
  for (const auto& c : cases) names.push_back(c.name);
  RunOverImages(names, "Текст страницы");
  ASSERT_EQ(texts.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(texts[i], cases[i].text) << names[i];
}

// The relay started as an open command with an unquoted "%1" starts it: the
// page's path with its blanks and Greek letters follows the program's name
// as it is. "Flag.txt" holds the whole path, in UTF-8 with a byte-order
// mark since the ANSI code page cannot hold it.
TEST_F(PipelineWindows, TheRelayHandsOverAPageNamedOutsideTheCodePage) {
  const std::string page = dir / "σελίδα  1 & 2.htm";
  ASSERT_TRUE(WriteFileW(page, "<p>x</p>"));
  // A run waits for the page (else the relay opens it for the user with
  // the association (3) saved).
  RunLock run;
  int holder = 0;
  std::string error;
  ASSERT_EQ(run.Take(program + "Vornel.lock", holder, error), RunLock::Result::Taken) << error;
  std::wstring commandLine = Wide("\"" + program + "Vornel.exe\" " + page);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             Wide(program).c_str(), &startup, &started));
  EXPECT_EQ(WaitForSingleObject(started.hProcess, 30000), WAIT_OBJECT_0);
  CloseHandle(started.hProcess);
  CloseHandle(started.hThread);
  EXPECT_EQ(FileBytesW(program + "Flag.txt"), "\xEF\xBB\xBF" + page + "\r\n");
}

}  // namespace
}  // namespace vornel::test

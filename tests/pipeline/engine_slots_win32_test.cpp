// Several images in the engine at once under Windows: each slot's batch file
// runs through the real cmd.exe with the wide environment block the runner
// gives it (the slot, one OpenMP thread, a temporary folder of its own); the
// test engine writes its page into that folder and opens it through the
// shell, and the relay the association starts finds its slot in the
// environment it inherited. Run under Wine as a Russian Windows.
#include "tests/pipeline/pipeline_win32_fixture.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace vornel::test {
namespace {

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : TextLines(text)) {
    if (line.rfind(start, 0) == 0) found.push_back(line);
  }
  return found;
}

TEST_F(PipelineWindows, SeveralImagesInTheEngineAtOnceEachGetTheirOwnText) {
  // What each engine's batch was given: "slot;OpenMP threads;TEMP;TMP" in
  // "IMAGE.env" beside its image (written by cmd.exe in the OEM code page;
  // the folders here are ASCII), a file for each engine, since appends of
  // engines running at once to one file may overwrite each other.
  Settings settings = RunSettings();
  settings.engineSlots = 3;
  settings.engineCommand = ">>%ImgF%.env echo %VORNEL_ENGINE_SLOT%;%OMP_THREAD_LIMIT%;%TEMP%;%TMP%& " +
                           settings.engineCommand;
  // Each engine works a while, so that three are in at once; the texts in
  // UTF-8, as written here.
  settings.textEncoding = "UTF-8";
  const std::vector<std::string> names = {"скан 1.png", "скан 2.png", "Ёж и ель.png", "scan 4.png"};
  const std::string output = WatchOnce(settings, names, "slow 1500 Ω");
  EXPECT_TRUE(LinesStartingWith(output, "Ошибка").empty()) << output;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string image = hot + "\\" + name;
    EXPECT_EQ(LinesStartingWith(output, "обработан файл " + image), std::vector<std::string>{"обработан файл " + image})
        << output;
    const std::string text = FileBytesW(image.substr(0, image.rfind('.')) + ".txt");
    EXPECT_NE(text.find("Page of " + name), std::string::npos) << text;
    EXPECT_FALSE(ExistsW(image));
  }

  std::vector<std::string> engines;
  for (const std::string& name : names) {
    const std::vector<std::string> lines = TextLines(FileBytesW(hot + "\\" + name + ".env"));
    EXPECT_EQ(lines.size(), 1u) << name;
    engines.insert(engines.end(), lines.begin(), lines.end());
  }
  EXPECT_EQ(engines.size(), names.size());
  std::vector<std::string> slotsUsed;
  std::set<std::string> folders;
  for (const std::string& line : engines) {
    SCOPED_TRACE(line);
    const std::string slot = line.substr(0, line.find(';'));
    slotsUsed.push_back(slot);
    ASSERT_EQ(line.substr(slot.size(), 3), ";1;");
    const std::string temporary = line.substr(slot.size() + 3, (line.size() - slot.size() - 4) / 2);
    // TEMP and TMP both name the engine run's own folder, which went with
    // its page: each page was taken from there.
    EXPECT_EQ(line.substr(slot.size() + 3), temporary + ";" + temporary);
    // "vornel-run-RANDOM\\engine-RANDOM": a new folder for each engine run
    // in a folder of the run, both with names nobody can guess.
    const std::size_t named = temporary.rfind("\\vornel-run-");
    ASSERT_NE(named, std::string::npos);
    const std::string inRun = temporary.substr(named + 12);
    EXPECT_EQ(inRun.find("\\engine-"), 32u);
    EXPECT_EQ(inRun.size(), 32u + 8u + 32u);
    folders.insert(temporary);
    EXPECT_FALSE(ExistsW(temporary));
  }
  std::sort(slotsUsed.begin(), slotsUsed.end());
  slotsUsed.erase(std::unique(slotsUsed.begin(), slotsUsed.end()), slotsUsed.end());
  EXPECT_EQ(slotsUsed, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(folders.size(), names.size());
  // Each slot its batch file; every hand-off file was taken.
  for (const char* batch : {"FRCMD.bat", "FRCMD2.bat", "FRCMD3.bat"}) EXPECT_TRUE(ExistsW(program + batch)) << batch;
  for (const std::string& name : NamesIn(program)) EXPECT_NE(name.rfind("Flag", 0), 0u) << name;
}

// The relay writes the hand-off file of the slot its environment names: here
// each engine tells its opener the other slot. The page of slot 1's image,
// handed in "Flag2.txt", is refused by slot 2; that of slot 2's image, handed
// in "Flag.txt", still reaches its own image by the folder it lies in.
TEST_F(PipelineWindows, APageHandedInAnotherSlotsFileIsRefusedThere) {
  Settings settings = RunSettings();
  settings.engineSlots = 2;
  settings.engineCommand = "set /a VORNEL_ENGINE_SLOT=3-VORNEL_ENGINE_SLOT >nul& " + settings.engineCommand;
  settings.textEncoding = "UTF-8";
  ASSERT_TRUE(WriteFileW(hot + "\\b скан.png", "slow 1500 Ω\r\n"));
  const std::string output = WatchOnce(settings, {"a скан.png"}, "alpha Ω");
  const std::string a = hot + "\\a скан.png";
  const std::string b = hot + "\\b скан.png";
  const std::vector<std::string> refused = LinesStartingWith(output, "Ошибка , страница ");
  ASSERT_EQ(refused.size(), 1u) << output;
  EXPECT_NE(refused[0].find(" от другого файла в работе, жду страницу для " + b), std::string::npos) << output;
  const std::vector<std::string> noPage = LinesStartingWith(output, "Ошибка , нет страницы за ");
  ASSERT_EQ(noPage.size(), 1u) << output;
  EXPECT_NE(noPage[0].find(" с для " + a), std::string::npos) << output;
  EXPECT_TRUE(ExistsW(a));
  EXPECT_FALSE(ExistsW(hot + "\\a скан.txt"));
  EXPECT_NE(FileBytesW(hot + "\\b скан.txt").find("Page of b скан.png"), std::string::npos) << output;
  EXPECT_FALSE(ExistsW(b));
}

// A helper that the engine started outside its job writes the page of an
// image whose wait has ended while the next image's engine works: the page
// proves itself to be the earlier run's and is never the next image's text.
TEST_F(PipelineWindows, ALateHelpersPageNeverBecomesTheNextImagesText) {
  for (const int slots : {1, 2}) {
    SCOPED_TRACE("slots " + std::to_string(slots));
    Settings settings = RunSettings();
    settings.engineSlots = slots;
    settings.limitSeconds = 2;
    ASSERT_TRUE(WriteFileW(hot + "\\a.png", "late page 3000\r\n"));
    ASSERT_TRUE(WriteFileW(hot + "\\b.png", "slow 2500\r\n"));
    const std::string output = WatchOnce(settings, {}, "");
    const std::string text = FileBytesW(hot + "\\b.txt");
    EXPECT_EQ(text.find("Page of a.png"), std::string::npos) << text << output;
    EXPECT_FALSE(ExistsW(hot + "\\a.txt")) << output;
    for (const char* name : {"a.png", "b.png", "a.txt", "b.txt"}) DeleteFileW(Wide(hot + "\\" + name).c_str());
  }
}

// Where letter case does not count, "скан ёж.png" and "СКАН ЁЖ.PNG" name one
// image; a folder that tells case apart (one Windows marks so, a share from a
// server, or here the Linux folder under Wine) holds both, and one listing
// gives the image twice. It is never in two slots at once: with three slots
// free, the second spelling waits until the first is done, then gets its own
// text. Only a Linux program can make the second name here (Wine finds the
// first for it), and Wine starts one as it starts any program.
TEST_F(PipelineWindows, AnImageListedUnderTwoSpellingsIsNeverInTwoSlots) {
  // "+slot" when an engine starts, "-slot" when it ends.
  const std::string engineLog = dir / "engines.txt";
  Settings settings = RunSettings();
  settings.engineSlots = 3;
  settings.engineCommand = ">>\"" + engineLog + "\" echo +%VORNEL_ENGINE_SLOT%& " + settings.engineCommand +
                           "& >>\"" + engineLog + "\" echo -%VORNEL_ENGINE_SLOT%";
  settings.textEncoding = "UTF-8";
  // Written first: a Windows program writing "скан ёж.png" would be given
  // "СКАН ЁЖ.PNG".
  ASSERT_TRUE(WriteFileW(hot + "\\скан ёж.png", "slow 1500 Ω\r\n"));
  ASSERT_TRUE(WriteFileW(hot + "\\twin", "slow 1500 other spelling Ω\r\n"));
  // Wine gives no handle to wait on for a Linux program: the move is done
  // once "twin" is gone.
  std::wstring move = L"Z:\\bin\\mv twin \"СКАН ЁЖ.PNG\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessW(L"Z:\\bin\\mv", move.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             Wide(hot).c_str(), &startup, &started));
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  for (int attempt = 0; attempt < 300 && ExistsW(hot + "\\twin"); ++attempt) Sleep(20);
  ASSERT_FALSE(ExistsW(hot + "\\twin"));
  ASSERT_TRUE(WriteFileW(hot + "\\b.png", "slow 1500 Ω\r\n"));

  const std::string output = WatchOnce(settings, {}, "");
  EXPECT_TRUE(LinesStartingWith(output, "Ошибка").empty()) << output;
  const std::string upper = hot + "\\СКАН ЁЖ.PNG";
  const std::string lower = hot + "\\скан ёж.png";
  for (const std::string& image : {upper, lower, hot + "\\b.png"}) {
    EXPECT_EQ(LinesStartingWith(output, "обработан файл " + image), std::vector<std::string>{"обработан файл " + image})
        << output;
  }
  // Three images, three slots, yet never three engines at once (how many
  // run together depends on how busy the machine is).
  int inEngine = 0;
  int most = 0;
  for (const std::string& line : TextLines(FileBytesW(engineLog))) {
    inEngine += line[0] == '+' ? 1 : -1;
    most = std::max(most, inEngine);
  }
  EXPECT_LE(most, 2) << FileBytesW(engineLog);
  // The first to go saw the other beside it and kept its whole name; the
  // second, alone by then, takes the stem.
  EXPECT_NE(FileBytesW(upper + ".txt").find("Page of СКАН ЁЖ.PNG\r\n\r\nslow 1500 other spelling Ω"),
            std::string::npos)
      << FileBytesW(upper + ".txt");
  EXPECT_NE(FileBytesW(hot + "\\скан ёж.txt").find("Page of скан ёж.png\r\n\r\nslow 1500 Ω"), std::string::npos)
      << FileBytesW(hot + "\\скан ёж.txt");
}

}  // namespace
}  // namespace vornel::test

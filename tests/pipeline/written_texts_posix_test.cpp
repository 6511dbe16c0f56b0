// Where a pass writes its files and what it writes, with the real runner,
// the real relay and a small engine script: texts beside names at the length
// limit, pages in UTF-16, a text name that is a link, and a hot folder and
// program folder on a real exFAT file system (which has no hard links).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "tests/pipeline/watch_process.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::Exists;
using test::Lines;
using test::ProgramRun;
using test::ProgramStart;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return *QuoteArgument(text); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Output in CP1251 as UTF-8, converted by iconv(1).
std::string FromCp1251(const TempDir& dir, const std::string& bytes) {
  WriteFile(dir / "cp1251-output", bytes);
  std::string utf8;
  test::RunProgram({"iconv", "-f", "CP1251", "-t", "UTF-8", dir / "cp1251-output"}, {}, {}, &utf8);
  return utf8;
}

// A hot folder and a program folder holding the runner and the relay. The
// engine is a script that hands over the page prepared for the image (in
// "pages", under the image's name), or a plain page naming the image.
class PassWrites : public ::testing::Test {
 protected:
  void Prepare(const std::string& programFolder, const std::string& hotFolder) {
    program = test::InstallPrograms(programFolder, {"Vornel", "vornel-watch"});
    hot = hotFolder;
    for (const auto& folder : {hot, pages, engineTemp}) fs::create_directories(folder);
    WriteFile(engine,
              "#!/bin/sh\n"
              "name=$(basename \"$1\")\n"
              "page=" + Quoted(engineTemp) + "/FR$$.htm\n"
              "if [ -f " + Quoted(pages) + "/\"$name\" ]; then cp " + Quoted(pages) + "/\"$name\" \"$page\"\n"
              "else printf '<p>text of %s</p>' \"$name\" > \"$page\"; fi\n"
              "exec " + Quoted(program + "Vornel") + " \"$page\"\n");
    WriteFile(program + "ops.txt", "EditDirImg.Text=" + hot + "\r\nEditCmdFR.Text=/bin/sh " + Quoted(engine) +
                                       " %ImgF%\r\nCheckBoxDelImg.Checked=1\r\nSpinEditMaxWait.Value=20\r\n");
  }

  // ansiCodePage stands for the locale's character set.
  ProgramRun Pass(const std::string& ansiCodePage = "UTF-8") {
    ProgramStart start;
    start.argv = {program + "vornel-watch", "--once"};
    start.env = {"VORNEL_ANSI_CODEPAGE=" + ansiCodePage, "DISPLAY", "WAYLAND_DISPLAY"};
    start.cwd = root.path();
    start.timeoutMs = 120000;
    return test::RunBounded(start);
  }

  std::string Image(const std::string& name) {
    WriteFile(hot + "/" + name, "image");
    return hot + "/" + name;
  }

  TempDir root;
  std::string program;
  std::string hot;
  std::string pages = root / "pages";
  std::string engineTemp = root / "engine-temp";
  std::string engine = root / "engine.sh";
};

// "<p>Жар</p>" in UTF-16.
std::string Utf16(bool bigEndian) {
  std::string bytes;
  for (char16_t c : std::u16string(u"<html><body><p>Жар</p></body></html>")) {
    const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// A text is in the locale's character set whatever its page holds, with
// "?" for what that cannot hold and a line that counts them; with
// "TextEncoding=UTF-8" in "ops.txt" every text is UTF-8 with a byte-order
// mark.
TEST_F(PassWrites, TextsKeepTheLocalesCharacterSetUnlessUtf8IsChosen) {
  const struct {
    const char* what;
    std::string setting;
    std::string text;
    std::string line;
  } cases[] = {
      {"the locale's", "", "\xC6\xE0\xF0 ?????? \xB9" "5\r\n",
       "/greek.txt знаков, которых нет в кодовой странице ANSI, заменено на \"?\": 6"},
      {"UTF-8", "TextEncoding=UTF-8\r\n", "\xEF\xBB\xBFЖар Ελλάδα №5\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare(root / "program", root / "hot");
    WriteFile(program + "ops.txt", ReadFile(program + "ops.txt") + c.setting);
    WriteFile(pages + "/greek.jpg", "<meta charset=\"utf-8\"><p>Жар Ελλάδα №5</p>");
    Image("greek.jpg");
    const ProgramRun run = Pass("CP1251");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string log = FromCp1251(root, run.out);
    EXPECT_FALSE(Contains(log, "Ошибка")) << log;
    EXPECT_EQ(ReadFile(hot + "/greek.txt"), c.text);
    EXPECT_EQ(Contains(log, "заменено"), !c.line.empty()) << log;
    if (!c.line.empty()) {
      EXPECT_TRUE(Contains(log, "в " + hot + c.line + " (")) << log;
    }
  }
}

// No byte of a page ends its text early, and an image goes only with its
// whole text: pages in UTF-16 with or without a byte-order mark (one that
// starts with a Cyrillic word among them), a NUL in the first paragraphs,
// bytes that are not in the declared character set.
TEST_F(PassWrites, PagesWithAnyBytesGiveTheirWholeText) {
  Prepare(root / "program", root / "hot");
  using namespace std::string_literals;
  std::string utf16;
  for (char16_t c : std::u16string(u"Жар и лес<p>Второй абзац</p>")) utf16 += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  const struct {
    const char* name;
    std::string page;
    std::string text;
  } cases[] = {
      {"le-marked.jpg", "\xFF\xFE" + Utf16(false), "Жар\r\n"},
      {"be-marked.jpg", "\xFE\xFF" + Utf16(true), "Жар\r\n"},
      {"le-unmarked.jpg", Utf16(false), "Жар\r\n"},
      {"utf16-unmarked.jpg", utf16, "Жар и лес\r\n\r\nВторой абзац\r\n"},
      {"nul-early.jpg", "<html><body><p>Первый абзац</p>\0<p>Второй абзац</p><p>Третий</p></body></html>"s,
       "Первый абзац\r\n\r\nВторой абзац\r\n\r\nТретий\r\n"},
      {"nul-first.jpg", "\0<p>Первый</p><p>Второй</p>"s, "Первый\r\n\r\nВторой\r\n"},
      {"not-utf8.jpg", "<meta charset=utf-8><p>a\xFF b</p><p>Второй</p>", "a\uFFFD b\r\n\r\nВторой\r\n"},
  };
  for (const auto& c : cases) {
    WriteFile(pages + "/" + c.name, c.page);
    Image(c.name);
  }
  const ProgramRun run = Pass();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_FALSE(Contains(run.out, "Ошибка")) << run.out;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadFile(hot + "/" + fs::path(c.name).stem().string() + ".txt"), c.text);
    EXPECT_FALSE(Exists(hot + "/" + c.name));  // deleted once its text is whole
  }
}

// The temporary name of a text is short: an image whose name is near the
// limit of 255 bytes gets its text beside it.
TEST_F(PassWrites, ImagesWithNamesUpToTheLimitGetTheirTexts) {
  Prepare(root / "program", root / "hot");
  std::vector<std::string> names;
  for (const std::size_t length : {std::size_t{244}, std::size_t{250}, std::size_t{255}})
    names.push_back(std::string(length - 4, 'n') + ".jpg");
  for (const auto& name : names) Image(name);
  const ProgramRun run = Pass();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_FALSE(Contains(run.out, "Ошибка")) << run.out;
  for (const auto& name : names) {
    SCOPED_TRACE(name.size());
    const std::string text = ReadFile(hot + "/" + name.substr(0, name.size() - 4) + ".txt");
    EXPECT_TRUE(Contains(text, "text of " + name)) << text;
    EXPECT_FALSE(Exists(hot + "/" + name));
  }
}

// Whoever may put an image into a shared hot folder must not be able to make
// the pass overwrite another file through a link named like its text.
TEST_F(PassWrites, ATextNameThatIsALinkIsNotWrittenThroughAndTheImageIsKept) {
  Prepare(root / "program", root / "hot");
  WriteFile(root / "someone's file", "precious\r\n");
  const std::string image = Image("a.jpg");
  fs::create_symlink(root / "someone's file", hot + "/a.txt");
  const ProgramRun run = Pass();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile(root / "someone's file"), "precious\r\n");
  EXPECT_TRUE(fs::is_symlink(hot + "/a.txt"));
  EXPECT_TRUE(Exists(image));
  EXPECT_TRUE(Contains(run.out, "Ошибка , не могу сохранить " + hot + "/a\n")) << run.out;
}

// A FAT or exFAT stick has no hard links. The kernels of our machines have
// no driver for either, so the file system is exFAT through FUSE on a loop
// device, which needs root and a system that allows mounting.
class ExfatMount {
 public:
  explicit ExfatMount(const std::string& folder) : image_(folder + "/exfat.img"), mountPoint_(folder + "/mnt") {
    fs::create_directories(mountPoint_);
    if (geteuid() != 0) {
      why_ = "mounting needs root";
      return;
    }
    if (!Run("truncate -s 64M " + Quoted(image_)) || !Run("mkfs.exfat " + Quoted(image_) + " >/dev/null")) {
      why_ = "mkfs.exfat (exfatprogs) is missing or failed";
      return;
    }
    std::string device;
    if (!Output("losetup -f --show " + Quoted(image_), device) || device.empty()) {
      why_ = "no loop device can be attached here";
      return;
    }
    device_ = device;
    if (!Run("timeout 30 mount.exfat-fuse " + Quoted(device_) + " " + Quoted(mountPoint_) + " 2>/dev/null")) {
      why_ = "mount.exfat-fuse (exfat-fuse) is missing or mounting through FUSE is not allowed here";
      return;
    }
    mounted_ = true;
  }
  ~ExfatMount() {
    if (mounted_) Run("umount " + Quoted(mountPoint_) + " || umount -l " + Quoted(mountPoint_));
    if (!device_.empty()) Run("losetup -d " + Quoted(device_));
  }
  ExfatMount(const ExfatMount&) = delete;
  ExfatMount& operator=(const ExfatMount&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& WhyNot() const { return why_; }
  const std::string& Folder() const { return mountPoint_; }

 private:
  static bool Run(const std::string& command) {
    return test::RunProgram({"/bin/sh", "-c", command}) == 0;
  }
  static bool Output(const std::string& command, std::string& output) {
    if (test::RunProgram({"/bin/sh", "-c", command + " 2>/dev/null"}, {}, {}, &output) != 0) return false;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return true;
  }

  std::string image_;
  std::string mountPoint_;
  std::string device_;
  bool mounted_ = false;
  std::string why_;
};

TEST_F(PassWrites, APassOnExfatWritesEveryFileAndReplacesAnOldText) {
  ExfatMount exfat(root.path());
  if (!exfat.Mounted()) GTEST_SKIP() << "no exFAT file system for this test: " << exfat.WhyNot();
  Prepare(exfat.Folder() + "/program", exfat.Folder() + "/hot");
  const std::string image = Image("scan.jpg");
  WriteFile(hot + "/scan.txt", "an older and much longer text of an earlier scan\r\n");

  const ProgramRun run = Pass();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_FALSE(Contains(run.out, "Ошибка")) << run.out;
  EXPECT_TRUE(Contains(run.out, "обработан файл " + image)) << run.out;
  EXPECT_EQ(ReadFile(hot + "/scan.txt"), "text of scan.jpg\r\n");
  EXPECT_FALSE(Exists(image));
  // The batch file was written there, and the relay's hand-off came and went.
  EXPECT_TRUE(Exists(program + "FRCMD.bat"));
  EXPECT_FALSE(Exists(program + "Flag.txt"));
  // Nothing is left under a temporary name.
  for (const auto& folder : {hot, program})
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

}  // namespace
}  // namespace vornel

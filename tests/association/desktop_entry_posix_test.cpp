// The Exec line of the file type's desktop entry, written and read back by
// the rules of the Desktop Entry format.
#include "association/freedesktop/desktop_entry.h"

#include <gtest/gtest.h>

namespace vornel {
namespace {

// Lets a braced list of words be passed straight to ExecValue in the tests below.
std::vector<ExecArgument> Args(std::initializer_list<std::string> words) { return ExecArgumentsFromCommand(words); }

// Each case is checked three ways: the words become the stored Exec text, that text parses back to
// the same arguments, and the arguments turn back into the same words.
TEST(ExecLine, IsQuotedOnlyWhereItMustBeAndEscapedAsTheFormatSays) {
  struct Case {
    std::vector<std::string> words;
    std::string exec;  // as it stands in the file
  };
  // A word "%1" becomes the field code %f, a literal percent sign is doubled, an empty word is
  // written as "", and reserved characters inside quotes get a backslash that is then doubled once
  // more.
  const std::vector<Case> cases = {
      // Unquoted, so that openers that take the first word as it is find it.
      {{"/opt/vornel/Vornel", "%1"}, "/opt/vornel/Vornel %f"},
      {{"/opt/my tools/Vornel", "%1"}, "\"/opt/my tools/Vornel\" %f"},
      {{"/opt/a\"b$c`d\\e/Vornel", "%1"}, "\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/Vornel\" %f"},
      {{"/opt/100%/Vornel", "--x=%1"}, "/opt/100%%/Vornel --x=%%1"},
      {{"/opt/Программы/Vornel", "%1"}, "/opt/Программы/Vornel %f"},
      {{"/bin/viewer", ""}, "/bin/viewer \"\""},
      {{"/bin/viewer"}, "/bin/viewer"},
  };
  for (const auto& c : cases) {
    const auto args = ExecArgumentsFromCommand(c.words);
    ASSERT_EQ(ExecValue(args), c.exec) << c.exec;
    EXPECT_EQ(ParseExecValue(c.exec), args) << c.exec;
    EXPECT_EQ(CommandFromExecArguments(args), c.words) << c.exec;
  }
}

// ExecValue gives nothing for a newline, a tab or an empty argument list, so no broken entry is
// written.
TEST(ExecLine, ControlCharactersAndEmptyCommandsCannotBeWritten) {
  EXPECT_FALSE(ExecValue(Args({"/opt/two\nlines/Vornel", "%1"})));
  EXPECT_FALSE(ExecValue(Args({"/opt/tab\there/Vornel"})));
  EXPECT_FALSE(ExecValue({}));
}

// Each ExecArgument pairs a plain word with 0, or empty text with the letter of a field code; runs
// of spaces and tabs count as one separator.
TEST(ExecLine, EntriesWrittenByOthersAreRead) {
  struct Case {
    std::string exec;
    std::vector<ExecArgument> args;
  };
  const std::vector<Case> cases = {
      {"firefox-esr %u", {{"firefox-esr", 0}, {"", 'u'}}},
      {"  /usr/bin/app\t--new-window  %U ", {{"/usr/bin/app", 0}, {"--new-window", 0}, {"", 'U'}}},
      {"\"/opt/My App/app\" %F", {{"/opt/My App/app", 0}, {"", 'F'}}},
      {"sh -c \"echo \\\\$HOME\"", {{"sh", 0}, {"-c", 0}, {"echo $HOME", 0}}},
      // "\s" is a blank of the string, so it separates arguments.
      {"app\\sname %i %c %k", {{"app", 0}, {"name", 0}, {"", 'i'}, {"", 'c'}, {"", 'k'}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseExecValue(c.exec), c.args) << c.exec;
  // An unclosed quote, or a value of blanks alone, cannot be parsed.
  EXPECT_FALSE(ParseExecValue("\"/opt/unterminated %f"));
  EXPECT_FALSE(ParseExecValue("   "));
  // Only the file's place comes back as "%1".
  EXPECT_EQ(CommandFromExecArguments(*ParseExecValue("app %i %u")), (std::vector<std::string>{"app", "%1"}));
}

// The marker is tied to the type's name, so an entry without it is not treated as one FTYPE made,
// even under a matching name.
TEST(DesktopEntryFile, TheWrittenEntryCarriesTheExecAndTheMarkerOfItsType) {
  const std::string text = DesktopEntryText("HtmForVornel", "/opt/vornel/Vornel %f");
  EXPECT_EQ(DesktopEntryValue(text, "Exec"), "/opt/vornel/Vornel %f");
  EXPECT_EQ(DesktopEntryValue(text, "Type"), "Application");
  EXPECT_TRUE(IsFtypeDesktopEntry(text, "HtmForVornel"));
  EXPECT_FALSE(IsFtypeDesktopEntry(text, "Other"));
  EXPECT_FALSE(IsFtypeDesktopEntry("[Desktop Entry]\nExec=firefox %u\n", "firefox"));
}

// Comment lines and other groups are skipped; CRLF line ends and spaces around "=" are accepted,
// and a missing key gives nothing.
TEST(DesktopEntryFile, KeysAreReadFromTheDesktopEntryGroupOnly) {
  const std::string text =
      "# Exec=commented\n[Desktop Action new]\nExec=other %u\n[Desktop Entry]\r\nName=A\r\nExec = app %u\r\n";
  EXPECT_EQ(DesktopEntryValue(text, "Exec"), "app %u");
  EXPECT_FALSE(DesktopEntryValue(text, "Icon"));
}

TEST(DesktopEntryFile, OnlyPlainTypeNamesNameAFile) {
  for (const std::string name : {"HtmForVornel", "firefox-esr", "org.mozilla.firefox", "a_b"})
    EXPECT_TRUE(IsValidFileTypeName(name)) << name;
  // Empty names, slashes, a leading dot or dash, spaces, semicolons and non-ASCII letters are all
  // refused.
  for (const std::string name : {"", "../x", "a/b", ".hidden", "-opt", "a b", "x;y", "Тип"})
    EXPECT_FALSE(IsValidFileTypeName(name)) << name;
}

}  // namespace
}  // namespace vornel

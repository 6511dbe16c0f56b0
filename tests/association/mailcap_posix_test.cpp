// The marked ~/.mailcap entry, run by the real run-mailcap as xdg-open runs
// it without a display.
#include "association/freedesktop/mailcap_entry.h"

#include <gtest/gtest.h>

#include "tests/association/association_env.h"

namespace vornel {
namespace {

using test::Exists;
using test::ReadFile;
using test::WriteFile;

// HOME points into a temporary folder, so run-mailcap reads only the test's ~/.mailcap. Unsetting
// MAILCAPS keeps it from reading other mailcap files.
class MailcapEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Set("HOME", root / "home");
    env.Unset("MAILCAPS");
    env.Unset("DISPLAY");
    std::filesystem::create_directories(root / "home");
  }

  // Installs a viewer that records its arguments in a folder named folder.
  std::string InstallViewer(const std::string& folder) {
    std::filesystem::create_directories(root / folder);
    const std::string viewer = root / folder + "/viewer";
    // The script writes each argument on its own line, so the record shows exactly how the command
    // was split. The record path is quoted with QuoteArgument so it stays one shell word.
    test::WriteScript(viewer, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + *QuoteArgument(record()) + "\n");
    return viewer;
  }

  // Views the page through run-mailcap with entry as the user's mailcap.
  std::string View(const std::string& entry, const std::string& page) {
    WriteFile(root / "home/.mailcap", entry + "\n");
    // The previous record is removed first, so a viewer that did not run cannot pass with the last
    // call's output.
    std::filesystem::remove(record());
    EXPECT_EQ(test::RunProgram({"run-mailcap", "--action=view", page}), 0) << entry;
    return ReadFile(record());
  }

  std::string record() const { return root / "args.txt"; }

  test::TempDir root;
  test::ScopedEnvironment env;
};

// Every folder name is paired with every page name. The names carry blanks, quotes, backquotes, $(
// ), semicolons, mailcap percent codes, backslashes and Cyrillic. The entry must quote the viewer
// path so that run-mailcap's shell sees it literally and the viewer gets exactly one argument, the
// page. The pwned checks confirm that no command written in a name ran, either in root or in the
// folder.
TEST_F(MailcapEntry, TheViewerGetsThePagePathWhateverTheFolderAndPageAreNamed) {
  const std::vector<std::string> folders = {"plain", "with blank", "$(touch pwned)", "`touch pwned`",
                                            "it's ''two''", "semi;colon %s %t %{HOME} 100%",
                                            "back\\slash \\\\ \\;", "\"dq\"", "Программы"};
  const std::vector<std::string> pages = {"page.htm", "page one.htm", "it's $(touch pwned).htm",
                                          "Страница.htm"};
  for (const auto& folder : folders) {
    const std::string viewer = InstallViewer(folder);
    // Each pair is a text and a code letter: 0 marks literal text, and 'f' with empty text stands
    // for the file.
    const auto entry = MailcapViewEntry("text/html", "HtmForVornel", {{viewer, 0}, {"", 'f'}});
    ASSERT_TRUE(entry) << folder;
    for (const auto& name : pages) {
      const std::string page = root / name;
      WriteFile(page, "<html></html>");
      EXPECT_EQ(View(*entry, page), page + "\n") << *entry << " " << name;
      EXPECT_FALSE(Exists(root / "pwned")) << *entry;
      EXPECT_FALSE(Exists(root / folder + "/pwned")) << *entry;
    }
  }
}

// run-mailcap hands the command a temporary link to the page. With TMPDIR unset, set to /tmp/, or
// set to a folder with or without a trailing slash, the viewer must still receive the page's own
// path.
TEST_F(MailcapEntry, TheTemporaryLinkIsFollowedWhereverTheTemporaryFolderIs) {
  const std::string viewer = InstallViewer("v");
  const auto entry = MailcapViewEntry("text/html", "HtmForVornel", {{viewer, 0}, {"", 'f'}});
  const std::string page = root / "page one.htm";
  WriteFile(page, "<html></html>");
  // run-mailcap itself puts the link into the command unquoted, so its
  // temporary folder must have a plain name.
  std::filesystem::create_directories(root / "tmp-dir");
  for (const std::string& tmp : std::vector<std::string>{"", "/tmp/", root / "tmp-dir", root / "tmp-dir/"}) {
    if (tmp.empty()) {
      env.Unset("TMPDIR");
    } else {
      env.Set("TMPDIR", tmp);
    }
    EXPECT_EQ(View(*entry, page), page + "\n") << tmp;
  }
}

TEST_F(MailcapEntry, OtherArgumentsStayInPlaceAndAMissingFileCodeAppendsTheFile) {
  const std::string viewer = InstallViewer("v");
  const std::string page = root / "page.htm";
  WriteFile(page, "<html></html>");
  // Literal items keep their order around the codes: 'u' yields the page path and 'i' yields
  // nothing, so the record reads "--a b", the page, then "z".
  EXPECT_EQ(View(*MailcapViewEntry("text/html", "T", {{viewer, 0}, {"--a b", 0}, {"", 'u'}, {"", 'i'}, {"z", 0}}),
                 page),
            "--a b\n" + page + "\nz\n");
  // With no file code, the page is appended after the last argument.
  EXPECT_EQ(View(*MailcapViewEntry("text/html", "T", {{viewer, 0}, {"--new", 0}}), page), "--new\n" + page + "\n");
}

// A viewer path with a newline, or with a byte that is not UTF-8, yields no entry. So does a list
// without a program ahead of the codes, or an empty list.
TEST_F(MailcapEntry, WhatCannotBeWrittenIsRefused) {
  EXPECT_FALSE(MailcapViewEntry("text/html", "T", {{"/opt/two\nlines/v", 0}, {"", 'f'}}));
  EXPECT_FALSE(MailcapViewEntry("text/html", "T", {{"/opt/\xff/v", 0}, {"", 'f'}}));
  EXPECT_FALSE(MailcapViewEntry("text/html", "T", {{"", 'f'}}));
  EXPECT_FALSE(MailcapViewEntry("text/html", "T", {}));
}

// Only lines carrying x-vornel-filetype for the given type are ours. A marked text/plain line
// stays, the type match ignores case ("TEXT/HTML"), and an escaped "\;" in the command does not
// end a field. WithMarkedEntryFirst drops older marked lines and puts the new one ahead of all the
// user's lines.
TEST(MailcapText, OnlyOurMarkedEntryForTheTypeIsReplacedOrRemoved) {
  const std::string user =
      "# my own\ntext/html; lynx %s; needsterminal\ntext/plain; less %s; x-vornel-filetype=Other\n";
  const std::string ours = "text/html; viewer %s; x-vornel-filetype=HtmForVornel";
  const std::string older = "TEXT/HTML; old %s\\; x; x-vornel-filetype=HtmForVornel";
  EXPECT_EQ(WithoutMarkedEntries(user, "text/html"), user);
  EXPECT_EQ(WithoutMarkedEntries(older + "\n" + user, "text/html"), user);
  EXPECT_EQ(WithMarkedEntryFirst(user + older + "\n", "text/html", ours), ours + "\n" + user);
  EXPECT_EQ(MarkedEntryFileType(user + ours + "\n", "text/html"), "HtmForVornel");
  EXPECT_EQ(MarkedEntryFileType(user, "text/html"), std::nullopt);
  // A semicolon escaped in the command is not a field boundary.
  EXPECT_EQ(MarkedEntryFileType("text/html; a \\; x-vornel-filetype=T\n", "text/html"), std::nullopt);
}

// An empty entry removes ours. When ours was the only line, the second pair of calls leaves no
// ~/.mailcap at all, not an empty file.
TEST_F(MailcapEntry, TheUsersMailcapKeepsItsOwnLinesAndGoesWhenOnlyOursWasInIt) {
  const std::string user = "text/plain; less %s; needsterminal\n";
  const std::string ours = "text/html; viewer %s; x-vornel-filetype=HtmForVornel";
  std::string error;
  WriteFile(root / "home/.mailcap", user);
  ASSERT_TRUE(ChangeUserMailcap("text/html", ours, error)) << error;
  EXPECT_EQ(ReadFile(root / "home/.mailcap"), ours + "\n" + user);
  ASSERT_TRUE(ChangeUserMailcap("text/html", "", error)) << error;
  EXPECT_EQ(ReadFile(root / "home/.mailcap"), user);

  std::filesystem::remove(root / "home/.mailcap");
  ASSERT_TRUE(ChangeUserMailcap("text/html", ours, error)) << error;
  ASSERT_TRUE(ChangeUserMailcap("text/html", "", error)) << error;
  EXPECT_FALSE(Exists(root / "home/.mailcap"));
}

}  // namespace
}  // namespace vornel

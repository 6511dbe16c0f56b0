// The user's mimeapps.list, edited directly: the same file as "xdg-mime
// default" writes, and read back by xdg-mime the same way.
#include "association/freedesktop/mime_apps.h"

#include <gtest/gtest.h>

#include "tests/association/association_env.h"

namespace vornel {
namespace {

using test::ReadFile;
using test::WriteFile;

// Lists a user may already have.
const std::vector<std::string> kLists = {
    "",
    "[Default Applications]\ntext/html=old.desktop\n",
    "[Default Applications]\nimage/png=viewer.desktop\n",
    "[Added Associations]\ntext/html=a.desktop;b.desktop;\n",
    "[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\ntext/plain=ed.desktop\n\n"
    "[Removed Associations]\ntext/html=bad.desktop;\n",
    "[Default Applications]\ntext/html-x=other.desktop\ntext/html=old.desktop\ntext/plain=ed.desktop\n",
    "# a comment\nno group line\n",
};

// For every list in kLists, the real xdg-mime edits the file in XDG_CONFIG_HOME, and
// WithDefaultApplication's result must match it byte for byte. KDE_SESSION_VERSION is unset so the
// result does not depend on the session the tests run in.
TEST(MimeApps, SettingADefaultWritesWhatXdgMimeWrites) {
  test::TempDir dir;
  test::ScopedEnvironment env;
  env.Set("XDG_CONFIG_HOME", dir.path());
  env.Unset("KDE_SESSION_VERSION");
  for (const auto& list : kLists) {
    WriteFile(dir / "mimeapps.list", list);
    ASSERT_EQ(test::RunProgram({"xdg-mime", "default", "HtmForVornel.desktop", "text/html"}), 0);
    EXPECT_EQ(WithDefaultApplication(list, "text/html", "HtmForVornel.desktop"), ReadFile(dir / "mimeapps.list"))
        << list;
  }
}

// A desktop file exists for every id the lists name, so xdg-mime can accept any of them. When
// DefaultApplication finds no default, the test expects xdg-mime to report browser.desktop.
TEST(MimeApps, ADefaultIsReadAsXdgMimeReadsIt) {
  test::AssociationEnvironment env;
  std::filesystem::create_directories(env.home + "/.local/share/applications");
  for (const char* id : {"old", "a", "b", "ed", "viewer", "other", "HtmForVornel"}) {
    WriteFile(env.home + "/.local/share/applications/" + id + ".desktop",
              "[Desktop Entry]\nType=Application\nExec=/bin/true %f\n");
  }
  std::filesystem::create_directories(env.home + "/.config");
  for (const auto& list : kLists) {
    WriteFile(env.home + "/.config/mimeapps.list", list);
    const std::string fromXdg = env.QueryDefault();
    const std::string expected = DefaultApplication(list, "text/html").value_or("browser.desktop");
    // QueryDefault's answer ends in a newline, so "\n" is added to the expected id.
    EXPECT_EQ(fromXdg, expected + "\n") << list;
  }
}

// Only text/html lines inside [Default Applications] go; the group header stays even when it is
// left empty. "\r\n" line ends are kept. The text/html line in [Added Associations] and the
// text/html-x line stay. Every duplicate group loses its entry, including a last line without a
// newline.
TEST(MimeApps, RemovingTheDefaultKeepsEverythingElse) {
  struct Case {
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"[Default Applications]\ntext/html=old.desktop\n", "[Default Applications]\n"},
      {"[Default Applications]\r\ntext/html = a.desktop;b.desktop;\r\ntext/plain=ed.desktop\r\n",
       "[Default Applications]\r\ntext/plain=ed.desktop\r\n"},
      {"[Added Associations]\ntext/html=a.desktop;\n[Default Applications]\ntext/html=x.desktop\n"
       "text/html-x=y.desktop\n[Default Applications]\ntext/html=z.desktop",
       "[Added Associations]\ntext/html=a.desktop;\n[Default Applications]\ntext/html-x=y.desktop\n"
       "[Default Applications]"},
      // Blanks before the key do not hide an entry (GLib reads it).
      {"[Default Applications]\n  text/html=old.desktop\nimage/png=v.desktop\n",
       "[Default Applications]\nimage/png=v.desktop\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithoutDefaultApplication(c.before, "text/html"), c.after) << c.before;
    EXPECT_FALSE(DefaultApplication(c.after, "text/html")) << c.before;
  }
}

// The first text/html line keeps its place with the new value, and the later duplicate is deleted,
// leaving its group header. DefaultApplication takes the first item of the list, so a value
// starting with ";" has an empty first item and gives no default.
TEST(MimeApps, SettingReplacesEveryEarlierDefault) {
  const std::string list =
      "[Default Applications]\ntext/html=x.desktop\n[Other]\nk=v\n[Default Applications]\ntext/html=z.desktop\n";
  EXPECT_EQ(WithDefaultApplication(list, "text/html", "n.desktop"),
            "[Default Applications]\ntext/html=n.desktop\n[Other]\nk=v\n[Default Applications]\n");
  EXPECT_EQ(DefaultApplication("[Default Applications]\ntext/html=;a.desktop;b.desktop\n", "text/html"), std::nullopt);
  EXPECT_EQ(DefaultApplication("[Default Applications]\ntext/html=a.desktop;b.desktop\n", "text/html"), "a.desktop");
}

// XDG_CONFIG_HOME points at folders that do not exist yet; the file and its folders are created. A
// new list starts with a blank line before the group, and clearing the default leaves the empty
// group header.
TEST(MimeApps, TheUsersFileIsReplacedAndCreatedWithItsFolder) {
  test::TempDir dir;
  test::ScopedEnvironment env;
  env.Set("XDG_CONFIG_HOME", dir / "new/config");
  std::string error;
  ASSERT_TRUE(ChangeUserDefaultApplication("text/html", "HtmForVornel.desktop", error)) << error;
  EXPECT_EQ(ReadFile(dir / "new/config/mimeapps.list"), "\n[Default Applications]\ntext/html=HtmForVornel.desktop\n");
  ASSERT_TRUE(ChangeUserDefaultApplication("text/html", "", error)) << error;
  EXPECT_EQ(ReadFile(dir / "new/config/mimeapps.list"), "\n[Default Applications]\n");
  // A list that cannot be read is an error, not an empty list to overwrite.
  env.Set("XDG_CONFIG_HOME", dir / "blocked");
  // A directory named mimeapps.list makes the list unreadable, so the change must fail rather than
  // overwrite it.
  std::filesystem::create_directories(dir / "blocked/mimeapps.list");
  EXPECT_FALSE(ChangeUserDefaultApplication("text/html", "x.desktop", error));
}

}  // namespace
}  // namespace vornel

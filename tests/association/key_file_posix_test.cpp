// The key-file lines of desktop entries and mimeapps.list, read as GLib
// reads them: blanks around a key and after "=" do not count.
#include "association/freedesktop/key_file.h"

#include <gtest/gtest.h>

namespace vornel {
namespace {

using Kind = KeyFileLine::Kind;

// Each row gives a raw line and the kind, group, key and value ParseKeyFileLine must return, with
// unused parts left empty. A trailing "\r" is dropped, and blanks around the key and before the
// value go, but a blank at the end of the value stays. An unclosed "[" is still a group line, with
// an empty name. Only the first "=" splits, so "a=b" survives inside the Exec value.
TEST(KeyFileLine, GroupsEntriesAndEverythingElse) {
  const struct {
    const char* line;
    Kind kind;
    const char* group;
    const char* key;
    const char* value;
  } cases[] = {
      {"[Desktop Entry]", Kind::kGroup, "Desktop Entry", "", ""},
      {"[Default Applications]\r", Kind::kGroup, "Default Applications", "", ""},
      {"[Unclosed", Kind::kGroup, "", "", ""},
      {"Exec=app %u", Kind::kEntry, "", "Exec", "app %u"},
      {"  text/html \t=  a.desktop;b.desktop; \r", Kind::kEntry, "", "text/html", "a.desktop;b.desktop; "},
      {"Name=", Kind::kEntry, "", "Name", ""},
      {"Exec=sh -c \"a=b\"", Kind::kEntry, "", "Exec", "sh -c \"a=b\""},
      {"# Exec=commented", Kind::kOther, "", "", ""},
      {"", Kind::kOther, "", "", ""},
      {"\r", Kind::kOther, "", "", ""},
      {"no equals sign", Kind::kOther, "", "", ""},
  };
  for (const auto& c : cases) {
    const KeyFileLine parsed = ParseKeyFileLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind) << c.line;
    EXPECT_EQ(parsed.group, c.group) << c.line;
    EXPECT_EQ(parsed.key, c.key) << c.line;
    EXPECT_EQ(parsed.value, c.value) << c.line;
  }
}

// Only "k" lines under a group named exactly "A" count. "k=outside" comes before any group, "kk"
// is another key and "[A] " with a trailing blank is a different group, so the three values come
// back in file order.
TEST(KeyFileValues, EveryValueOfTheKeyInEveryGroupOfThatName) {
  const std::string text =
      "k=outside\n[A]\nk=1\nkk=no\n[B]\nk=other\n[A]\r\n k = 2\r\n# k=comment\n[A] \nk=not A\n[A]\nk=3";
  EXPECT_EQ(KeyFileValues(text, "A", "k"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(KeyFileValues(text, "C", "k").empty());
  EXPECT_TRUE(KeyFileValues("", "A", "k").empty());
}

}  // namespace
}  // namespace vornel

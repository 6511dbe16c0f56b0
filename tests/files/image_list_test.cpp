// The images of a folder in the order a pass takes them: by extension in the
// list's order, then by name with ASCII letters upper-cased, then byte by
// byte; each name once, however the names come in.
#include "files/image_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs.h"

namespace vornel {
namespace {

// Reads the list back through Size and Name, so it shows the order the list holds at that moment.
std::vector<std::string> Names(const ImageList& list) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list.Size(); ++at) names.emplace_back(list.Name(at));
  return names;
}

struct OrderCase {
  std::string name;
  std::vector<std::string> given;     // in the order they come
  std::vector<std::string> expected;  // in the pass's order
};

// Built once on first use and shared by every pass of the test that walks it.
const std::vector<OrderCase>& OrderCases() {
  static const std::vector<OrderCase> cases = {
      {"extension groups in the list's order, whatever letter case",
       {"a.bmp", "b.PNG", "c.tif", "d.jpg", "e.JPG", "f.Tif"},
       {"d.jpg", "e.JPG", "c.tif", "f.Tif", "b.PNG", "a.bmp"}},
      {"names within a group as their upper-case forms order",
       {"b.jpg", "A.jpg", "a2.jpg", "_.jpg", "Z.jpg", "z1.jpg"},
       {"A.jpg", "a2.jpg", "b.jpg", "Z.jpg", "z1.jpg", "_.jpg"}},
      {"a batch of scans in sequence", {"scan10.png", "scan02.png", "scan01.png"},
       {"scan01.png", "scan02.png", "scan10.png"}},
      {"names that differ only in letter case both stay, upper case first", {"scan.png", "SCAN.PNG"},
       {"SCAN.PNG", "scan.png"}},
      {"bytes beyond ASCII after ASCII, byte by byte", {"я.jpg", "b.jpg", "ж.jpg"}, {"b.jpg", "ж.jpg", "я.jpg"}},
      {"a name given twice is there once", {"a.jpg", "b.jpg", "a.jpg"}, {"a.jpg", "b.jpg"}},
      {"names without an image extension are left out", {"a.txt", "b", "c.jpeg", ".jpg.htm", "d.jpg"},
       {"d.jpg"}},
  };
  return cases;
}

// Each case is fed in two ways, Add one name at a time, and AddUnordered followed by a single
// Order; both must end in the same order.
TEST(ImageList, KeepsThePassOrderWhetherNamesComeOneByOneOrAsAListing) {
  for (const OrderCase& c : OrderCases()) {
    SCOPED_TRACE(c.name);
    ImageList oneByOne("/hot/");
    for (const std::string& name : c.given) oneByOne.Add(name);
    EXPECT_EQ(Names(oneByOne), c.expected);

    ImageList listing("/hot/");
    for (const std::string& name : c.given) listing.AddUnordered(name);
    listing.Order();
    EXPECT_EQ(Names(listing), c.expected);

    for (std::size_t at = 0; at < c.expected.size(); ++at) {
      EXPECT_EQ(oneByOne.Path(at), "/hot/" + c.expected[at]);
      // Find gives the index a name holds, the same index that Path and Name use.
      EXPECT_EQ(oneByOne.Find(c.expected[at]), at);
    }
  }
}

TEST(ImageList, AddTellsWhereANameWentAndFindTellsWhereItIs) {
  // The folder ends with the platform's separator, so the path given to the first Add starts with
  // exactly that folder.
  const std::string folder = std::string("hot") + kPathSeparator;
  ImageList list(folder);
  EXPECT_EQ(list.Add(folder + "b.jpg"), 0u);  // the name part of a path in the folder
  EXPECT_EQ(list.Add("d.jpg"), 1u);
  EXPECT_EQ(list.Add("a.tif"), 2u);
  // c.jpg sorts between b.jpg and d.jpg in the .jpg group, so it lands at 1 and pushes d.jpg to 2,
  // as Find shows below.
  EXPECT_EQ(list.Add("c.jpg"), 1u);
  // A repeated name, a name with no listed extension and an empty name are all refused with npos.
  EXPECT_EQ(list.Add("c.jpg"), ImageList::npos);
  EXPECT_EQ(list.Add("c.txt"), ImageList::npos);
  EXPECT_EQ(list.Add(""), ImageList::npos);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b.jpg", "c.jpg", "d.jpg", "a.tif"}));
  EXPECT_EQ(list.Find("d.jpg"), 2u);
  // Extensions match in any letter case, but Find looks names up as given: D.JPG is not d.jpg.
  EXPECT_EQ(list.Find("D.JPG"), ImageList::npos);
  EXPECT_EQ(list.Find("a.jpg"), ImageList::npos);
  EXPECT_EQ(list.Find("e.bmp"), ImageList::npos);
  EXPECT_EQ(list.Folder(), folder);
}

TEST(ImageList, ExtensionsOfAnotherListWithBlanksAroundThem) {
  // The second argument replaces the default extensions: blanks around items are dropped, the
  // trailing ';' adds nothing, and .tif leads, so its group comes first.
  ImageList list("", " .tif\t; .JPG ;");
  for (const char* name : {"a.jpg", "b.tif", "c.png", "d.TIF"}) list.Add(name);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b.tif", "d.TIF", "a.jpg"}));
  // GroupOf gives the index of a name's extension in the list, matched in any letter case.
  EXPECT_EQ(list.GroupOf("x.Tif"), 0u);
  EXPECT_EQ(list.GroupOf("x.png"), ImageList::npos);
  // With an empty folder, Path is the bare name.
  EXPECT_EQ(list.Path(2), "a.jpg");
}

TEST(ImageList, RetainKeepsTheChosenImagesInOrderAndTheirNamesReadable) {
  struct Case {
    std::string name;
    std::vector<bool> keep;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"all", {true, true, true, true, true}, {"a.jpg", "b.jpg", "c.jpg", "d.tif", "e.png"}},
      {"most", {true, false, true, true, true}, {"a.jpg", "c.jpg", "d.tif", "e.png"}},
      {"a few: the names are copied out", {false, true, false, false, true}, {"b.jpg", "e.png"}},
      {"none", {false, false, false, false, false}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageList list("/hot/");
    // After Order these become a.jpg, b.jpg, c.jpg, d.tif, e.png, the indexes that keep is read
    // by.
    for (const char* name : {"e.png", "c.jpg", "a.jpg", "d.tif", "b.jpg"}) list.AddUnordered(name);
    list.Order();
    std::vector<std::size_t> asked;
    // Retain must ask about every index once, from 0 upward, each by its place before anything is
    // removed.
    list.Retain([&](std::size_t at) {
      asked.push_back(at);
      return c.keep[at];
    });
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Names(list), c.kept);
    for (std::size_t at = 0; at < c.kept.size(); ++at) EXPECT_EQ(list.Path(at), "/hot/" + c.kept[at]);
    // Still in order: a name added now goes to its place.
    list.Add("f.bmp");
    // '0' sorts before every letter, so 0.jpg goes first; f.bmp joins the last group, so it goes
    // last whatever was kept.
    list.Add("0.jpg");
    std::vector<std::string> expected = {"0.jpg"};
    expected.insert(expected.end(), c.kept.begin(), c.kept.end());
    expected.push_back("f.bmp");
    EXPECT_EQ(Names(list), expected);
  }
}

}  // namespace
}  // namespace vornel

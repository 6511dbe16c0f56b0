// Which images wait for the loop's next pass: a listing finds those not
// handled yet; news of images has only those images looked at, each taken as
// a listing would take it, so that a new image among a million handled ones
// is found without listing them all.
#include "pipeline/image_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/pipeline/image_listing_fixture.h"

namespace vornel {
namespace {

using test::ImageListing;
using test::WriteFile;

TEST_F(ImageListing, AListingFindsTheImagesNotHandledInThePassOrder) {
  for (const char* name : {"c.png", "b.jpg", "a.tif", "d.jpg", "e.txt"}) WriteFile(hot / name, "image");
  Handled("d.jpg");
  Look();
  EXPECT_EQ(WaitingNames(), (std::vector<std::string>{"b.jpg", "a.tif", "c.png"}));
}

TEST_F(ImageListing, NewsOfAnImageHasOnlyThatImageLookedAt) {
  WriteFile(hot / "a.jpg", "image");
  Handled("a.jpg");
  Look();
  EXPECT_TRUE(WaitingNames().empty());
  // c.jpg came without a notice (as from another machine on a network
  // folder): the next listing finds it, not the look at b.jpg.
  WriteFile(hot / "b.jpg", "image");
  WriteFile(hot / "c.jpg", "image");
  News("b.jpg", EntryChange::kWhole);
  Look();
  EXPECT_EQ(WaitingNames(), std::vector<std::string>{"b.jpg"});
  notices.pending.lost = true;
  Look();
  EXPECT_EQ(WaitingNames(), (std::vector<std::string>{"b.jpg", "c.jpg"}));
}

TEST_F(ImageListing, AnImageNamedByNewsIsTakenAsAListingWouldTakeIt) {
  struct Case {
    std::string name;
    std::function<void()> change;
    std::vector<EntryNotice> news;
    std::vector<std::string> waiting;
  };
  const std::vector<Case> cases = {
      {"moved in", [&] { WriteFile(hot / "b.jpg", "image"); }, {{"b.jpg", EntryChange::kWhole}}, {"b.jpg"}},
      {"still being written", [&] { WriteFile(hot / "b.jpg", "ima"); }, {{"b.jpg", EntryChange::kWriting}},
       {"b.jpg"}},
      {"saved over a handled image",
       [&] {
         WriteFile(hot / "a.jpg", "first");
         Handled("a.jpg");
         WriteFile(hot / "second", "second");
         std::filesystem::rename(hot / "second", hot / "a.jpg");
       },
       {{"a.jpg", EntryChange::kWhole}},
       {"a.jpg"}},
      {"written anew in place after it was handled",
       [&] {
         WriteFile(hot / "a.jpg", "second");
         Handled("a.jpg", true);
       },
       {{"a.jpg", EntryChange::kWriting}, {"a.jpg", EntryChange::kWhole}},
       {"a.jpg"}},
      {"handled, unchanged since",
       [&] {
         WriteFile(hot / "a.jpg", "first");
         Handled("a.jpg");
       },
       {{"a.jpg", EntryChange::kWhole}},
       {}},
      {"gone again", [] {}, {{"b.jpg", EntryChange::kWhole}}, {}},
      {"a folder under an image's name", [&] { std::filesystem::create_directory(hot / "d.jpg"); },
       {{"d.jpg", EntryChange::kWriting}},
       {}},
      {"already waiting: once",
       [&] {
         WriteFile(hot / "b.jpg", "image");
         WriteFile(hot / "c.jpg", "image");
         notices.pending.lost = true;
         Look();
         ASSERT_EQ(WaitingNames(), (std::vector<std::string>{"b.jpg", "c.jpg"}));
         WriteFile(hot / "a.jpg", "image");
       },
       {{"b.jpg", EntryChange::kWhole}, {"a.jpg", EntryChange::kWhole}},
       {"a.jpg", "b.jpg", "c.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(hot.path());
    std::filesystem::create_directory(hot.path());
    processed.Clear();
    notices.pending.lost = true;  // a listing of the folder as it is now
    Look();
    ASSERT_TRUE(WaitingNames().empty());
    c.change();
    for (const EntryNotice& notice : c.news) News(notice.name, notice.change);
    Look();
    EXPECT_EQ(WaitingNames(), c.waiting);
  }
}

}  // namespace
}  // namespace vornel

// Entries that a listing leaves out are left out when news names them: a
// hidden name, anything that is neither a file nor a folder; a link is what
// it points to.
#include "pipeline/image_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/pipeline/image_listing_fixture.h"

namespace vornel {
namespace {

using test::ImageListing;
using test::WriteFile;

TEST_F(ImageListing, NewsOfEntriesThatAListingLeavesOutAddsNothing) {
  WriteFile(hot / ".b.jpg", "image");
  ASSERT_EQ(mkfifo((hot / "c.png").c_str(), 0600), 0);
  WriteFile(hot / "a.jpg", "image");
  std::filesystem::create_symlink(hot / "a.jpg", hot / "link.jpg");
  std::filesystem::create_symlink(hot / "gone.jpg", hot / "dangling.jpg");
  Handled("a.jpg");
  Look();
  EXPECT_EQ(WaitingNames(), std::vector<std::string>{"link.jpg"});

  for (const char* name : {".b.jpg", "c.png", "link.jpg", "dangling.jpg", "a.jpg"})
    News(name, EntryChange::kAppeared);
  Look();
  EXPECT_EQ(WaitingNames(), std::vector<std::string>{"link.jpg"});
}

}  // namespace
}  // namespace vornel

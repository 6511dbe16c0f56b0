#pragma once
// A temporary hot folder for the listing tests, and the listed names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/find_files.h"
#include "platform/fs.h"
#include "tests/support/test_support.h"

namespace vornel::test {

class FindImagesTest : public ::testing::Test {
 protected:
  TempDir dir;
  // The folder with its trailing separator, as a hot folder is given.
  std::string prefix() const { return dir.path() + kPathSeparator; }
};

// Names of the listed paths, in listing order.
inline std::vector<std::string> GroupedNames(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const auto& p : paths) names.push_back(NamePart(p));
  return names;
}

}  // namespace vornel::test

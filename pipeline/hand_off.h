#pragma once
// The hand-off between the relays and the running copy: a file that holds the
// paths of handed pages, one a line. A relay adds its line and never wipes
// one that was not read yet; with one relay the file is its single line. The
// running copy takes the file whole.

#include <string>
#include <vector>

namespace vornel {

// Adds pagePath as a line of handOffFile; false when that failed after the
// retries. An engine run's token (see engine_runs.h), when the relay has
// one, goes on the same line in front of the path: "TOKEN|PATH" (no path
// that a relay hands over starts that way).
bool HandOverPage(const std::string& pagePath, const std::string& handOffFile,
                  const std::string& engineRunToken = {});

// One handed page: its path, and the token of the engine run that handed
// it; empty when it came without one.
struct HandedPage {
  std::string path;
  std::string token;
};

// What the running copy found in the hand-off file.
struct HandedPages {
  bool present = false;  // there was a hand-off file
  bool removed = false;  // it was taken away with what it held
  std::vector<HandedPage> pages;  // in the order handed
};

// Reads the hand-off file and removes it in one hold, retrying while a relay
// writes to it. A file that cannot be removed is still read (present, not
// removed): the caller reports it.
HandedPages TakeHandedPages(const std::string& handOffFile);

}  // namespace vornel

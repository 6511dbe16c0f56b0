#pragma once
// A folder watch whose notices the test gives: for the loop's watch over the
// hot folder without waiting for the system's notices.

#include <memory>
#include <string>
#include <utility>

#include "pipeline/hot_folder_watch.h"
#include "platform/folder_watch.h"

namespace vornel::test {

// What the test tells the watch; shared with the watch the factory makes.
struct FakeNotices {
  bool reportsWriterClose = true;
  FolderNews pending;
};

class FakeFolderWatch final : public FolderWatch {
 public:
  explicit FakeFolderWatch(FakeNotices& notices) : notices_(notices) {}
  bool Active() const override { return true; }
  bool StillWatchesItsPath() const override { return true; }
  bool Wait(unsigned) override { return !notices_.pending.Empty(); }
  FolderNews TakeNews() override { return std::exchange(notices_.pending, {}); }
  bool ReportsWriterClose() const override { return notices_.reportsWriterClose; }

 private:
  FakeNotices& notices_;
};

inline FolderWatchFactory FakeWatches(FakeNotices& notices) {
  return [&notices](const std::string&) { return std::make_unique<FakeFolderWatch>(notices); };
}

}  // namespace vornel::test

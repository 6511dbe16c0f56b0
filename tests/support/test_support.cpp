/*
 * Implements the platform-neutral test helpers with std::filesystem: cleaning up temporary
 * folders, reading and writing files, listing folders, copying built programs, and scoped changes
 * to the environment and the current directory. Every path goes into std::filesystem through
 * PathOf and comes back through Utf8Of, so UTF-8 names survive on Windows. The scoped classes save
 * the previous state in their constructor and put it back in their destructor.
 */
#include "tests/support/test_support.h"

#include "platform/fs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vornel::test {

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8, as inside the program; std::filesystem takes them so only
// when told (a plain string is the ANSI code page there on Windows).
fs::path PathOf(const std::string& utf8) {
  // Each byte is reinterpreted as a char8_t, with no conversion.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only files and folders must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(PathOf(path_), ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Owner read, write and execute are added to every entry first, so remove_all can enter
    // folders and delete files that a test made read-only.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(PathOf(path_), ignored);
}

// Both values are macros supplied by the build.
std::string BuildBinDir() { return VORNEL_BIN_DIR; }
std::string SourceDir() { return VORNEL_SOURCE_DIR; }

std::string InstallPrograms(const std::string& folder, const std::vector<std::string>& programs) {
  fs::create_directories(PathOf(folder));
  for (const auto& name : programs) {
    fs::copy_file(PathOf(BuildBinDir()) / PathOf(name), PathOf(folder) / PathOf(name),
                  fs::copy_options::overwrite_existing);
  }
  // The separator is appended only when missing: /tmp/x becomes /tmp/x/, and /tmp/x/ is returned
  // as it is. folder must not be empty.
  return folder.back() == kPathSeparator ? folder : folder + kPathSeparator;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty string.
  std::ifstream in(PathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(PathOf(path), ignored);
}

ScopedEnv::ScopedEnv(const std::string& name, std::optional<std::string> value) : name_(name) {
  // A variable that was unset is remembered as nullopt, so the destructor removes it instead of
  // setting it empty.
  if (const char* old = std::getenv(name.c_str())) old_ = old;
  SetEnv(name, value);
}

ScopedEnv::~ScopedEnv() { SetEnv(name_, old_); }

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  // Errors are ignored, so a missing folder gives an empty list.
  for (const auto& entry : fs::directory_iterator(PathOf(folder), ignored))
    names.push_back(Utf8Of(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// The old directory is captured in the initializer before the change. If the change throws, the
// constructor fails and no restore happens.
ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& folder) : old_(fs::current_path()) {
  fs::current_path(PathOf(folder));
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  std::error_code ignored;
  // Errors are ignored so that the destructor never throws.
  fs::current_path(old_, ignored);
}

}  // namespace vornel::test

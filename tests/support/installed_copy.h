#pragma once
// Helpers for the tests of an installed copy: the build tree, bounded
// commands, the files of an installed tree, and an ordinary user.

#include <string>
#include <vector>

namespace vornel::test {

// The build tree the tests belong to (the parent of the program folder).
std::string BuildDir();

// Runs argv like RunProgram with output cleared first; a program that
// outlives limitSeconds is killed and fails the test.
int RunLimited(const std::vector<std::string>& argv, std::string* output = nullptr, int limitSeconds = 300,
               const std::vector<std::string>& env = {}, const std::string& cwd = {});

// Files under folder (not folders), as paths relative to it, sorted.
std::vector<std::string> FilesUnder(const std::string& folder);

// A user who may not write into the program folder, as with an installed
// copy. As root that is the account "nobody", reached through setpriv, and the
// folders it writes into are handed over to it; as any other account it is
// that account, and the program folder is made read-only.
class OrdinaryUser {
 public:
  // root: the test's temporary folder, which the user must be able to enter.
  explicit OrdinaryUser(const std::string& root);

  // Makes folder readable but not writable for the user.
  void CannotWriteInto(const std::string& folder) const;
  // Creates folder (and its missing parents) writable by the user.
  void OwnFolder(const std::string& folder) const;
  // Hands an existing file or folder over to the user.
  void Own(const std::string& path) const;

  // Runs argv as the user like RunLimited.
  int Run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
          const std::string& cwd = {}, std::string* output = nullptr, int limitSeconds = 120) const;

 private:
  bool asNobody_;
};

// Starts the window (Vornel without arguments, offscreen) as the user and
// returns the folder it works in once it has entered the expected one, or
// whatever it had when it ended or after a bound; output gets what it printed.
std::string WindowFolder(const OrdinaryUser& user, const std::string& program, const std::string& expected,
                         const std::vector<std::string>& env, std::string& output);

}  // namespace vornel::test

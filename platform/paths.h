#pragma once
// What a path really names: its canonical form, and whether it is a plain
// file. Used to decide whether a handed page may be taken and what clean-up
// may delete.

#include <optional>
#include <string>

namespace vornel {

// The absolute path with every link, "." and ".." resolved; empty when the
// path does not lead to anything.
std::optional<std::string> CanonicalPath(const std::string& path);
// True when path (links followed) is a regular file: not a folder, FIFO,
// socket or device, which a reader could block on or must never take.
bool IsRegularFile(const std::string& path);
// True when path lies below folder; both canonical.
bool IsInsideFolder(const std::string& path, const std::string& folder);
// True when path is absolute.
bool IsAbsolutePath(const std::string& path);
// The account's temporary folder as programs started by it see it: TMPDIR
// when set, else the system's ("/tmp"). No trailing separator.
std::string AccountTemporaryFolder();
// The system's temporary folder, where a program run under another account
// writes ("/tmp"). No trailing separator.
std::string SystemTemporaryFolder();

// Makes linkPath a symbolic link to target, replacing a link that stands
// there (never another kind of file), with its folder made when missing.
bool ReplaceLink(const std::string& target, const std::string& linkPath);
// Where the link at path points; empty when path is not a link.
std::optional<std::string> LinkTarget(const std::string& path);
// Removes the link at path; a file of another kind is left alone.
bool RemoveLink(const std::string& path);

}  // namespace vornel

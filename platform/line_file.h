#pragma once
// A file that several processes add lines to and one process takes whole:
// the hand-off between the relays and the running copy. An addition never
// wipes what is there, and the taker gets every addition exactly once: what
// is added while it takes the file goes into a new file. A conflicting open
// fails at once (no waiting); the callers retry.

#include <string>

namespace vornel {

// Adds bytes at the end of the file, creating it when missing; never through
// a link. False when the file is held by another process right now or
// cannot be written.
bool AppendToLineFile(const std::string& path, const std::string& bytes);

enum class TakeResult { Taken, Missing, Failed };

// Reads the whole file and removes it in one hold, so that no addition falls
// between the read and the removal. Missing when there is no file; Failed
// when it is held by another process right now or cannot be removed.
TakeResult TakeLineFile(const std::string& path, std::string& bytes);

}  // namespace vornel

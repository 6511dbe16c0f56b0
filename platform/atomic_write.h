#pragma once
// Replacing a file so that a failure at any moment leaves either the old
// content or the new one, never a mixture.

#include <string>

#include "platform/fs.h"

namespace vornel {

// Writes bytes to a new file beside path, flushes it to disk and renames it
// over path. An existing file keeps its permission bits; a link is followed
// and its target replaced. On failure the old file is untouched, the new one
// is removed, and error holds the system's code and text.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes,
                           SystemErrorInfo& error);

}  // namespace vornel

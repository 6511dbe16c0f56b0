#pragma once
// Whole reads and replacements of the user's small configuration files
// (mimeapps.list, desktop entries, ~/.mailcap).

#include <string>

namespace vornel {

// Reads the whole file. An absent file gives an empty text and true.
bool ReadUserTextFile(const std::string& path, std::string& text, std::string& error);
// Replaces the file in one piece, creating its folder when needed.
bool WriteUserTextFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace vornel

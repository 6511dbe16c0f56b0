#pragma once
// How command lines are formed for the command interpreter (/bin/sh here,
// cmd.exe on Windows).

#include <optional>
#include <string>

namespace vornel {

// Quotes one argument so that the interpreter passes it on unchanged.
// Empty when the text cannot stand on one command line (a line break or
// another control character). On Windows, where batch files are in the OEM
// code page, a path with characters outside it is given by its 8.3 short
// name; empty when it has none.
std::optional<std::string> QuoteArgument(const std::string& text);

// A word for a batch line: as it is when it holds nothing the interpreter
// treats specially, quoted by QuoteArgument otherwise (on Windows a path with
// its drive colon and backslashes is always quoted). Empty when it cannot
// stand on one line.
std::optional<std::string> BatchWord(const std::string& text);

// How a batch line names the batch's first argument and hands it on to a
// command: "%1" for /bin/sh, "%%1" inside a cmd.exe batch file, which leaves
// "%1" for FTYPE to store.
std::string BatchFirstArgument();

// The command line that runs a batch file; /bin/sh -c runs it, and the
// batch lines are run by /bin/sh with their CR LF line ends understood. On
// Windows it is the quoted batch file itself, which cmd.exe runs.
std::string BatchCommandLine(const std::string& batchPath);

// True for the exit status the interpreter gives when the command it was
// asked to run is not there: 127 for /bin/sh, 9009 for cmd.exe.
bool IsCommandNotFoundExit(int exitStatus);

}  // namespace vornel

#pragma once
// What a program learns at its start from the system and tells the user
// before it has a window: its first argument, the file name of the window
// library, an error that ends the start, and the user's request to stop.

#include <cstdio>
#include <string>
#include <vector>

namespace vornel {

// The program's first argument (UTF-8), empty when there is none. On Linux
// it is argv[1] as the caller split it. On Windows it is taken from the
// command line itself (GetCommandLineW) by the Windows rule of
// SplitCommandLine, as the shell's "%1" hands it over: a backslash means
// nothing special there. An unquoted first argument followed by more words
// may be a path with blanks that an unquoted "%1" split: the whole rest of
// the command line after the program's own name is taken, blanks included,
// when it names a file and the first argument does not; else the first
// argument, the others being extra ones.
std::string FirstProgramArgument(int argc, char** argv);

// Every argument after the program's own name, in UTF-8, split as the
// system splits them (on Windows taken from GetCommandLineW, so that a name
// outside the ANSI code page arrives whole).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Writes UTF-8 text to standard output or standard error as the reader can
// read it. On Windows a console gets it through the wide console call, a
// file or pipe gets UTF-8; on Linux it goes in the locale's character set.
void WriteText(std::FILE* stream, const std::string& utf8);

// The file name of a shared library of ours: "libNAME.so", "NAME.dll".
std::string SharedLibraryFileName(const std::string& name);
// The file name of a program of ours: "NAME", "NAME.exe".
std::string ExecutableFileName(const std::string& name);

// Tells the user why the program cannot start: on standard error, and on
// Windows, where the interactive program has no console, in a message box.
void ShowStartError(const std::string& text);

// Calls onStop (once per request) when the user asks the program to stop:
// SIGINT or SIGTERM; on Windows Ctrl-C, Ctrl-Break or closing the console
// window. A second request ends the program at once. onStop must only set a
// flag: it runs in a signal handler or on a thread of the system's.
using StopRequestHandler = void (*)();
void InstallStopRequestHandler(StopRequestHandler onStop);

}  // namespace vornel

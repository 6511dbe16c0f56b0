#pragma once
// What a program learns at its start from the system and tells the user
// before it has a window: its first argument, the file name of the window
// library, an error that ends the start, and the user's request to stop.

#include <string>

namespace vornel {

// The program's first argument, empty when there is none. On Linux it is
// argv[1] as the caller split it. On Windows it is taken from the command
// line itself (GetCommandLineA) by the Windows rule of SplitCommandLine, as
// the shell's "%1" hands it over: a backslash means nothing special there.
std::string FirstProgramArgument(int argc, char** argv);

// The file name of a shared library of ours: "libNAME.so", "NAME.dll".
std::string SharedLibraryFileName(const std::string& name);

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

#pragma once
// The working folder: where the program keeps its own files ("ops.txt",
// "Flag.txt", "FRCMD.bat", the association's batch and text files). A copy in
// a folder the user may write to keeps them in its program folder; an
// installed copy, whose program folder belongs to the system, keeps them in
// the user's own state folder. The window, the relay and the headless runner
// all ask here, so that they meet in one folder.

#include <string>

namespace vornel {

// A file that the installer puts into the program folder: the copy is an
// installed one, whose files go to the user's own folder even where the
// program folder is writable (an elevated start, a system without access
// rules). Otherwise one account's elevated start and its normal start would
// work in two folders, and the relay of one would never reach the other.
inline constexpr const char* kInstalledMarkFileName = "installed.txt";

// UserStateFolder() for an installed copy (kInstalledMarkFileName beside
// the program) and when the user may not write into the program folder;
// else the program folder. Decided once per process. Trailing separator included; nothing is created,
// so that a relay never makes a folder no running copy reads.
std::string WorkingFolder();

// Where an installed copy's working folder is, in this system's words, for
// the programs' help texts.
std::string UserWorkingFolderWords();

// True when WorkingFolder() is the user's own folder, not the program folder.
bool WorkingInUserFolder();

// Creates the user's working folder (mode 0700) when it is in use (a program
// folder is left as it is) and makes the working folder the current
// directory. False with error when either fails.
bool EnterWorkingFolder(std::string& error);

}  // namespace vornel

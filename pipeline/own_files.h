#pragma once
// The program's own files: where the hand-off, batch and lock files live, and
// which names a scan's text or picture must never take. The pipeline and the
// relay find them through these functions only, so that a copy whose program
// folder is not writable can keep them in a working folder of its own.

#include <optional>
#include <string>

#include "settings/engine_slots.h"

namespace vornel {

inline constexpr const char* kHandOffFileName = "Flag.txt";
inline constexpr const char* kEngineBatchFileName = "FRCMD.bat";
inline constexpr const char* kRunLockFileName = "Vornel.lock";
// The engines of the current run and their folders, so that the next start
// can end and remove what a run that died left behind.
inline constexpr const char* kEngineRecordFileName = "Vornel.engines";

// With several images in the engine at once, each engine slot (1, 2, ...)
// has its own hand-off and batch file: slot 1 "Flag.txt" and "FRCMD.bat",
// slot k "Flag<k>.txt" and "FRCMD<k>.bat".
std::string SlotHandOffFileName(int slot);
std::string SlotBatchFileName(int slot);
// Set for the engine's processes, and so inherited by an opener and the
// relay it starts: the slot whose hand-off file the relay writes.
inline constexpr const char* kEngineSlotVariable = "VORNEL_ENGINE_SLOT";
// The slot a value of that variable names: decimal digits without a leading
// zero, from 2 to kMostEngineSlots; 1 for anything else (no value, slot 1,
// or a value that names no slot), whose page goes to "Flag.txt".
int EngineSlotOf(const std::optional<std::string>& value);

// Folder of the hand-off, batch and lock files, with a trailing separator:
// the working folder unless redirected.
std::string OwnFilesFolder();
// Keeps the program's own files in folder (with a trailing separator) from
// now on; an empty folder goes back to the program folder.
void RedirectOwnFiles(const std::string& folder);
// OwnFilesFolder() + name.
std::string OwnFilePath(const std::string& name);

// True when path names one of the program's own files (settings, caption,
// hand-off, batch, lock and association files) in the program folder, the
// own-files folder or the current directory, where the program reads and
// writes them. Names are compared ignoring letter case, folders by what they
// really are, so no spelling of the path slips by. A slot's hand-off and
// batch file count for the slots 2 to slotsInUse; a scan may have the name
// of a slot the run does not use.
bool IsOwnFile(const std::string& path, int slotsInUse = kMostEngineSlots);

}  // namespace vornel

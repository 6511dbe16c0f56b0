#pragma once
// The one-line batch files of the association buttons and the names they use.
// The lines keep the command words FTYPE and ASSOC; here they are run by
// /bin/sh, which finds the two commands beside the executable.

#include <optional>
#include <string>

namespace vornel {

// Our own file type and the system's usual one for ".htm".
inline constexpr const char* kHtmFileType = "HtmForVornel";
inline constexpr const char* kSystemHtmFileType = "htmlfile";

inline constexpr const char* kFtypeBatch = "mFTYPE.bat";
inline constexpr const char* kSaveAssocBatch = "defASSOC.bat";
inline constexpr const char* kApplyAssocBatch = "mASSOC.bat";
inline constexpr const char* kRestoreAssocBatch = "oASSOC.bat";
inline constexpr const char* kResetAssocBatch = "dASSOC.bat";
inline constexpr const char* kSavedAssociationFile = "OldAssosHtm.txt";
inline constexpr const char* kAssocOutputFile = "defass.txt";

// A word for /bin/sh: as it is when it holds nothing the shell treats
// specially, single-quoted otherwise. Empty when it cannot stand on one line.
std::optional<std::string> ShellWord(const std::string& text);

// (1) on this system: FTYPE HtmForVornel='<folder><executable>' %1.
// programFolder ends with a separator. Empty when the folder holds a line
// break or another control character.
std::optional<std::string> FtypeBatchLine(const std::string& programFolder,
                                          const std::string& executableName);
// (1) for the Windows command interpreter, where a batch file needs "%%1" to
// pass "%1" on: FTYPE HtmForVornel="<folder>Vornel.exe" %%1.
std::string WindowsFtypeBatchLine(const std::string& programFolder);

// (2), (3) and the reset.
std::string SaveAssocBatchLine();
std::string ApplyAssocBatchLine();
std::string ResetAssocBatchLine();

// (4): "ASSOC " followed by the saved association (CR LF already removed).
// The saved text came from a file, so it is quoted when it holds anything the
// shell would act on; empty when it cannot stand on one line. An empty saved
// text gives "ASSOC " alone, which lists and changes nothing.
std::optional<std::string> RestoreAssocBatchLine(const std::string& savedAssociation);

// True when text is what "ASSOC .htm" prints for an association: it starts
// with ".htm=" and names a type. Blanks before the "=" are allowed (Wine's
// cmd.exe prints ".htm =htmlfile"); the restore line leaves them out.
bool IsHtmAssociation(const std::string& text);
// What "ASSOC .htm" printed without the blanks before the "=", as the user
// reads it (".htm=htmlfile").
std::string WithoutBlanksBeforeEquals(const std::string& text);

}  // namespace vornel

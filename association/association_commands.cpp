#include "association/association_commands.h"

#include "association/batch_lines.h"
#include "files/text_files.h"
#include "platform/fs.h"
#include "platform/shell.h"
#include "process/hidden_run.h"

namespace vornel {
namespace {

// Writes the line as the batch file's only line and, only if that worked,
// runs it hidden.
bool WriteAndRun(RunControl& control, LogSink& log, const std::string& batchName, const std::string& line) {
  if (!SaveTextOemRetry(line, batchName)) return false;
  return RunHidden(BatchCommandLine(batchName), kAssociationLimitSeconds, control, log).Succeeded();
}

}  // namespace

void RegisterOwnFileType(RunControl& control, LogSink& log) { RegisterOwnFileType(control, log, ProgramFolder()); }

void RegisterOwnFileType(RunControl& control, LogSink& log, const std::string& programFolder) {
  const auto line = FtypeBatchLine(programFolder, ProgramExecutableName());
  if (!line) {
    log.AddLog(std::string("Ошибка , путь папки программы содержит управляющие символы, ") +
                    kFtypeBatch + " не записан");
    return;
  }
  WriteAndRun(control, log, kFtypeBatch, *line);
}

void SaveHtmAssociation(RunControl& control, LogSink& log) {
  if (!SaveTextOemRetry(SaveAssocBatchLine(), kSaveAssocBatch)) return;
  RunHidden(BatchCommandLine(kSaveAssocBatch), kAssociationLimitSeconds, control, log);
  // Read whether or not the run succeeded: a batch that a stop request left
  // running may still finish its output while the read retries.
  const std::string text = LoadTextRetry(kAssocOutputFile);
  // Our own type already in force: the association saved before it stays.
  if (text.find(kHtmFileType) != std::string::npos) return;
  // Only a complete answer replaces the saved association; an empty or
  // broken one (the batch failed, was cut short or found no association)
  // would lose it.
  if (!IsHtmAssociation(text)) {
    log.AddLog(std::string("Ошибка , ASSOC .htm не выдал ассоциацию, ") + kSavedAssociationFile +
                    " оставлен без изменений");
    return;
  }
  SaveTextRetry(text, kSavedAssociationFile);
  DeleteFileRetry(kAssocOutputFile);
}

void AssociateHtmWithOwnType(RunControl& control, LogSink& log) { WriteAndRun(control, log, kApplyAssocBatch, ApplyAssocBatchLine()); }

void RestoreHtmAssociation(RunControl& control, LogSink& log) {
  // Without a saved association there is nothing to restore: ".htm" would
  // stay with this program without a word, so the log says why and points
  // to the reset button.
  auto cannotRestore = [&](const std::string& why) {
    log.AddLog(std::string("Ошибка , ") + kSavedAssociationFile + " " + why +
                    ", ассоциация .htm не восстановлена: верните её кнопкой "
                    "\"Выполнить команду \"ASSOC .htm=htmlfile\"\"");
  };
  if (!FileExists(kSavedAssociationFile)) {
    cannotRestore("не найден (сопоставление не сохранялось кнопкой (2))");
    return;
  }
  const std::string saved = ReplaceAll(LoadTextRetry(kSavedAssociationFile), "\r\n", "");
  if (saved.empty()) {
    cannotRestore("пуст или не читается");
    return;
  }
  if (!IsHtmAssociation(saved)) {
    cannotRestore("не содержит сопоставление .htm");
    return;
  }
  if (saved.find(kHtmFileType) != std::string::npos) {
    cannotRestore(std::string("содержит сопоставление самой программы (") + kHtmFileType + ")");
    return;
  }
  const auto line = RestoreAssocBatchLine(saved);
  if (!line) {
    log.AddLog(std::string("Ошибка , ") + kSavedAssociationFile +
                    " содержит управляющие символы, ассоциация не восстановлена");
    return;
  }
  WriteAndRun(control, log, kRestoreAssocBatch, *line);
}

void ResetHtmAssociation(RunControl& control, LogSink& log) { WriteAndRun(control, log, kResetAssocBatch, ResetAssocBatchLine()); }

}  // namespace vornel

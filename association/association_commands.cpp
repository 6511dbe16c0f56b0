#include "association/association_commands.h"

#include "association/batch_lines.h"
#include "files/text_files.h"
#include "platform/fs.h"
#include "platform/shell.h"
#include "process/hidden_run.h"

namespace vornel {
namespace {

// Writes the line as the batch file's only line and, only if that worked,
// runs it hidden. False, with the line that says why, when either failed.
bool WriteAndRun(RunControl& control, LogSink& log, const std::string& batchName, const std::string& line) {
  if (!SaveTextOemRetry(line, batchName)) {
    log.AddLog("Ошибка , не могу создать " + batchName);
    return false;
  }
  if (!RunHidden(BatchCommandLine(batchName), kAssociationLimitSeconds, control, log).Succeeded()) {
    log.AddLog("Ошибка , " + batchName + " не выполнен");
    return false;
  }
  return true;
}

// What saving the current association came to.
enum class Saving { Saved, AlreadyOurs, NoAnswer, NotWritten };
struct SaveResult {
  Saving outcome;
  std::string association;  // the saved line, ".htm=type"
};

SaveResult SaveCurrentAssociation(RunControl& control, LogSink& log) {
  if (!SaveTextOemRetry(SaveAssocBatchLine(), kSaveAssocBatch)) return {Saving::NotWritten, {}};
  RunHidden(BatchCommandLine(kSaveAssocBatch), kAssociationLimitSeconds, control, log);
  // Read whether or not the run succeeded: a batch that a stop request left
  // running may still finish its output while the read retries.
  const std::string text = LoadTextRetry(kAssocOutputFile);
  // Our own type already in force: the association saved before it stays.
  if (text.find(kHtmFileType) != std::string::npos) return {Saving::AlreadyOurs, {}};
  // Only a complete answer replaces the saved association; an empty or
  // broken one (the batch failed, was cut short or found no association)
  // would lose it.
  if (!IsHtmAssociation(text)) return {Saving::NoAnswer, {}};
  SaveTextRetry(text, kSavedAssociationFile);
  DeleteFileRetry(kAssocOutputFile);
  return {Saving::Saved, WithoutBlanksBeforeEquals(ReplaceAll(text, "\r\n", ""))};
}

}  // namespace

std::string RegisterOwnFileType(RunControl& control, LogSink& log) {
  return RegisterOwnFileType(control, log, ProgramFolder());
}

std::string RegisterOwnFileType(RunControl& control, LogSink& log, const std::string& programFolder) {
  const auto line = FtypeBatchLine(programFolder, ProgramExecutableName());
  if (!line) {
    log.AddLog(std::string("Ошибка , путь папки программы содержит управляющие символы, ") +
                    kFtypeBatch + " не записан");
    return {};
  }
  if (!WriteAndRun(control, log, kFtypeBatch, *line)) return {};
  return std::string("Тип файлов ") + kHtmFileType + " создан: страницы открывает " + programFolder +
         ProgramExecutableName();
}

std::string SaveHtmAssociation(RunControl& control, LogSink& log) {
  const SaveResult saved = SaveCurrentAssociation(control, log);
  switch (saved.outcome) {
    case Saving::Saved:
      return "Сопоставление " + saved.association + " сохранено в " + kSavedAssociationFile;
    case Saving::AlreadyOurs:
      return std::string("Файлы .htm уже открываются этой программой (") + kHtmFileType + "), " +
             kSavedAssociationFile + " оставлен без изменений";
    case Saving::NoAnswer:
      log.AddLog(std::string("Ошибка , ASSOC .htm не выдал ассоциацию, ") + kSavedAssociationFile +
                 " оставлен без изменений");
      return {};
    case Saving::NotWritten:
      log.AddLog(std::string("Ошибка , не могу создать ") + kSaveAssocBatch);
      return {};
  }
  return {};
}

std::string AssociateHtmWithOwnType(RunControl& control, LogSink& log) {
  std::string before;
  if (!FileExists(kSavedAssociationFile)) {
    const SaveResult saved = SaveCurrentAssociation(control, log);
    if (saved.outcome == Saving::Saved) {
      before = "; прежнее сопоставление " + saved.association + " сначала сохранено в " +
               kSavedAssociationFile + ", как кнопкой (2)";
    } else if (saved.outcome != Saving::AlreadyOurs) {
      before = std::string("; прежнее сопоставление не сохранено: ASSOC .htm его не выдал");
    }
  }
  if (!WriteAndRun(control, log, kApplyAssocBatch, ApplyAssocBatchLine())) return {};
  return std::string("Файлы .htm открываются этой программой (") + kHtmFileType + ")" + before;
}

std::string RestoreHtmAssociation(RunControl& control, LogSink& log) {
  // Without a saved association there is nothing to restore: ".htm" would
  // stay with this program without a word, so the log says why and points
  // to the reset button.
  auto cannotRestore = [&](const std::string& why) {
    log.AddLog(std::string("Ошибка , ") + kSavedAssociationFile + " " + why +
                    ", ассоциация .htm не восстановлена: верните её кнопкой "
                    "\"Выполнить команду \"ASSOC .htm=htmlfile\"\"");
    return std::string();
  };
  if (!FileExists(kSavedAssociationFile)) {
    return cannotRestore("не найден (сопоставление не сохранялось кнопкой (2))");
  }
  const std::string saved = ReplaceAll(LoadTextRetry(kSavedAssociationFile), "\r\n", "");
  if (saved.empty()) return cannotRestore("пуст или не читается");
  if (!IsHtmAssociation(saved)) return cannotRestore("не содержит сопоставление .htm");
  if (saved.find(kHtmFileType) != std::string::npos) {
    return cannotRestore(std::string("содержит сопоставление самой программы (") + kHtmFileType + ")");
  }
  const auto line = RestoreAssocBatchLine(saved);
  if (!line) {
    log.AddLog(std::string("Ошибка , ") + kSavedAssociationFile +
                    " содержит управляющие символы, ассоциация не восстановлена");
    return {};
  }
  if (!WriteAndRun(control, log, kRestoreAssocBatch, *line)) return {};
  return "Сопоставление " + WithoutBlanksBeforeEquals(saved) + " восстановлено из " + kSavedAssociationFile;
}

std::string ResetHtmAssociation(RunControl& control, LogSink& log) {
  if (!WriteAndRun(control, log, kResetAssocBatch, ResetAssocBatchLine())) return {};
  return "Выполнена команда " + ResetAssocBatchLine();
}

}  // namespace vornel

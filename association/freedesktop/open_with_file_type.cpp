// OpenWithFileType on the freedesktop.org desktop: the file type is the name
// of a desktop entry, whose Exec line runs with the page.
#include <vector>

#include "association/freedesktop/desktop_entry.h"
#include "association/saved_association.h"
#include "platform/locked_file.h"
#include "platform/open_document.h"
#include "platform/user_config.h"

namespace vornel {
namespace {

// The folders that hold desktop entries, the user's first.
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders = {XdgDataHome() + "/applications/"};
  for (const std::string& folder : XdgDataDirs()) folders.push_back(folder + "/applications/");
  return folders;
}

}  // namespace

bool OpenWithFileType(const std::string& fileType, const std::string& path) {
  if (!IsValidFileTypeName(fileType)) return false;
  for (const std::string& folder : ApplicationFolders()) {
    std::string text;
    if (!ReadWholeFile(folder + fileType + ".desktop", text)) continue;
    const auto exec = DesktopEntryValue(text, "Exec");
    const auto arguments = exec ? ParseExecValue(*exec) : std::nullopt;
    if (!arguments) return false;
    std::vector<std::string> argv;
    for (const ExecArgument& argument : *arguments) {
      if (argument.fieldCode == 0) {
        argv.push_back(argument.text);
      } else if (argument.fieldCode == 'f' || argument.fieldCode == 'F' || argument.fieldCode == 'u' ||
                 argument.fieldCode == 'U') {
        argv.push_back(path);
      }
    }
    return !argv.empty() && StartDetached(argv);
  }
  return false;
}

}  // namespace vornel

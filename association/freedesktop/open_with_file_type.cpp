// OpenWithFileType on the freedesktop.org desktop: the file type is the name
// of a desktop entry, whose Exec line runs with the page.
#include <cstdlib>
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
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  while (start <= list.size()) {
    const auto end = list.find(':', start);
    const std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty() && folder[0] == '/') folders.push_back(folder + "/applications/");
    if (end == std::string::npos) break;
    start = end + 1;
  }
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

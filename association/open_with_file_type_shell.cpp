// OpenWithFileType where the shell knows file types (Windows).
#include "association/saved_association.h"
#include "platform/open_document.h"

namespace vornel {

bool OpenWithFileType(const std::string& fileType, const std::string& path) {
  return OpenDocumentAs(fileType, path);
}

}  // namespace vornel

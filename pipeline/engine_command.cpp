/*
 * Quotes the image path and puts it in place of each image token in the command template.
 */
#include "pipeline/engine_command.h"

#include "files/text_files.h"
#include "platform/shell.h"

namespace vornel {

std::optional<std::string> BuildEngineCommand(const std::string& commandTemplate,
                                              const std::string& imagePath) {
  const auto quoted = QuoteArgument(imagePath);
  // A path that cannot be quoted gives no command at all, so the engine never gets a partial one.
  if (!quoted) return std::nullopt;
  return ReplaceAll(commandTemplate, kImageToken, *quoted);
}

}  // namespace vornel

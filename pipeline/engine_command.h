#pragma once
// The engine command: the template with every "%ImgF%" replaced by the quoted
// image path.

#include <optional>
#include <string>

namespace vornel {

inline constexpr const char* kImageToken = "%ImgF%";

// Empty when the image path cannot be put on one command line (a line break
// or another control character); the caller logs it and skips the engine.
std::optional<std::string> BuildEngineCommand(const std::string& commandTemplate,
                                              const std::string& imagePath);

}  // namespace vornel

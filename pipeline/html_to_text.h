#pragma once
// The pipeline's step from a page to its text, shown to the front end.

#include <cstdint>
#include <optional>
#include <string>

#include "pipeline/front_end.h"

namespace vornel {

// How long a page's conversion may go on: until limitMs have passed since
// startTick (TickCount), the image's own limit.
struct ConversionDeadline {
  std::uint32_t startTick = 0;
  std::uint32_t limitMs = 0;

  bool Passed() const;
};

// Busy cursor and status "Загрузка... (Load)", the page handed to the front
// end for its view, the body's text (RenderBodyText), then "Гуд (complete)"
// whatever happened.
std::string ShowAndConvertPage(FrontEnd& frontEnd, const std::string& html);

// The same, ended soon after the deadline passes: nullopt then, and no text
// at all is given (a part of a text is never a page's text).
std::optional<std::string> ShowAndConvertPage(FrontEnd& frontEnd, const std::string& html,
                                              const ConversionDeadline& deadline);

}  // namespace vornel

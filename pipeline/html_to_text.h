#pragma once
// The pipeline's step from a page to its text, shown to the front end.

#include <string>

#include "pipeline/front_end.h"

namespace vornel {

// Busy cursor and status "Загрузка... (Load)", the page handed to the front
// end for its view, the body's text (RenderBodyText), then "Гуд (complete)"
// whatever happened.
std::string ShowAndConvertPage(FrontEnd& frontEnd, const std::string& html);

}  // namespace vornel

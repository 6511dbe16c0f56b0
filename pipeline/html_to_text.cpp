/*
 * Shows a page to the front end and returns its body's text, either unbounded or stopped by a
 * deadline. A scoped guard holds the busy cursor and the loading status for the whole step and
 * restores both however it ends, even by an exception.
 */
#include "pipeline/html_to_text.h"

#include "html/body_pieces.h"
#include "html/to_text.h"
#include "platform/clock.h"

namespace vornel {
namespace {

// Restores the cursor and the status line however the conversion ends.
class LoadStatus {
 public:
  explicit LoadStatus(FrontEnd& frontEnd) : frontEnd_(frontEnd) {
    frontEnd_.SetBusyCursor(true);
    frontEnd_.SetStatus("Загрузка... (Load)");
  }
  ~LoadStatus() {
    frontEnd_.SetBusyCursor(false);
    frontEnd_.SetStatus("Гуд (complete)");
  }
  LoadStatus(const LoadStatus&) = delete;
  LoadStatus& operator=(const LoadStatus&) = delete;

 private:
  FrontEnd& frontEnd_;
};

}  // namespace

// Uses >=, so a limitMs of 0 has passed at once.
bool ConversionDeadline::Passed() const { return TickCount() - startTick >= limitMs; }

std::string ShowAndConvertPage(FrontEnd& frontEnd, const std::string& html) {
  // Made before ShowPage, so a throw there still restores the cursor and status.
  LoadStatus status(frontEnd);
  frontEnd.ShowPage(html);
  return RenderBodyText(html);
}

std::optional<std::string> ShowAndConvertPage(FrontEnd& frontEnd, const std::string& html,
                                              const ConversionDeadline& deadline) {
  LoadStatus status(frontEnd);
  frontEnd.ShowPage(html);
  return RenderBodyText(html, kBodyPieceBytes, [&deadline] { return deadline.Passed(); });
}

}  // namespace vornel

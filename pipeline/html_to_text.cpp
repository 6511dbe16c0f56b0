#include "pipeline/html_to_text.h"

#include "html/to_text.h"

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

std::string ShowAndConvertPage(FrontEnd& frontEnd, const std::string& html) {
  LoadStatus status(frontEnd);
  frontEnd.ShowPage(html);
  return RenderBodyText(html);
}

}  // namespace vornel

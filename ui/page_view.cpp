#include "ui/page_view.h"

namespace vornel {

PageView::PageView(QWidget* parent) : QTextBrowser(parent) {
  // A click on a link must not replace the page or start a browser.
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

QVariant PageView::loadResource(int, const QUrl&) { return {}; }

}  // namespace vornel

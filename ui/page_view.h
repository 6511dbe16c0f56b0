#pragma once
// The "Htm" tab's view of the last page. It shows the page's text and
// layout and never fetches anything the page refers to: a page comes from
// outside, and a reference could name any file or device.

#include <QTextBrowser>

namespace vornel {

class PageView : public QTextBrowser {
  Q_OBJECT

 public:
  explicit PageView(QWidget* parent = nullptr);

  QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace vornel

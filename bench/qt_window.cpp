// The same window in Qt 6 Widgets, with the default style and font: what a
// user might get instead.

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "window_content.h"

using namespace bench;

// Puts the panes and buttons straight onto a fixed-size window by pixel geometry, with no layout,
// then runs the event loop until the last window closes.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Declared after the application, so destroyed before it, as Qt requires; it deletes its child
  // widgets then.
  QWidget window;
  window.setWindowTitle(kCaption);
  window.setFixedSize(kClientWidth, kClientHeight);
  window.move(kLeft, kTop);
  for (int i = 0; i < 2; ++i) {
    const Box& b = kPanes[i];
    auto* pane = new QLabel(QString::fromUtf8(kTexts[i]), &window);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setWordWrap(true);
    pane->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Exact, not a minimum: text too long for the box is cut off.
    pane->setGeometry(b.left, b.top, b.width, b.height);
  }
  for (int i = 0; i < 5; ++i) {
    const Box& b = kButtons[i];
    auto* button = new QToolButton(&window);
    button->setText(QString::fromUtf8(kButtonCaptions[i]));
    button->setGeometry(b.left, b.top, b.width, b.height);
  }
  window.show();
  return application.exec();
}

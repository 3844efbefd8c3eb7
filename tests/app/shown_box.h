// Reads the failure box while it is open, then closes it, so a test can
// check what a failing event handler showed.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace testing_fixtures {

struct ShownBox {
  bool seen = false;
  QString text;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  qsizetype buttons = 0;
  QMessageBox::StandardButtons standardButtons;
};

// The box runs its own event loop; the first turn of it reads and closes the
// box. whileOpen runs before the box closes.
inline void CloseTheBoxWhenItShows(ShownBox& shown, std::function<void()> whileOpen = {}) {
  QTimer::singleShot(0, [&shown, whileOpen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown.seen = true;
    shown.text = box->text();
    shown.caption = box->windowTitle();
    shown.icon = box->icon();
    shown.buttons = box->buttons().size();
    shown.standardButtons = box->standardButtons();
    if (whileOpen) whileOpen();
    box->button(QMessageBox::Ok)->click();
  });
}

}  // namespace testing_fixtures

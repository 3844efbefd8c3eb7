/*
 * Shows exceptions that escape event delivery in a modal error box, after which the program goes
 * on. The notify override catches them and HandleException picks the message text, which
 * ShowException puts into the box under the title computed once in the constructor. Messages stay
 * in code page bytes until FromAnsi converts them for display.
 */
#include "app/application.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <exception>
#include <string>

#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>

namespace app {
namespace {

QString FromAnsi(std::string_view ansi) {
  const std::u16string text = rtl::AnsiToUnicode(ansi);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), title_(TitleFromFileName(applicationFilePath())) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& failure) {
    HandleException(failure);
  }
  // A receiver that threw has given no answer, so the event counts as handled.
  return true;
}

void TApplication::HandleException(const std::exception& failure) {
  // The cast gives null for exceptions outside the rtl hierarchy, and what() then supplies the
  // text.
  const auto* own = dynamic_cast<const rtl::Exception*>(&failure);
  ShowException(own ? std::string_view(own->Message()) : std::string_view(failure.what()));
}

void TApplication::ShowException(std::string_view message) {
  // The box belongs to no window, so every window of the program is blocked
  // while it is open; afterwards the active window and its focus come back.
  const QPointer<QWidget> active = activeWindow();
  // exec() below runs a nested event loop in which either widget may be destroyed; its QPointer
  // then turns null and the matching restore step is skipped.
  const QPointer<QWidget> focus = focusWidget();
  QMessageBox box(QMessageBox::Critical, title_, ExceptionDisplayText(message), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  if (active) {
    // With several monitors the box goes where the user is looking.
    box.show();
    QScreen* target = active->screen();
    if (target && box.screen() != target) {
      const QRect area = target->availableGeometry();
      box.move(area.center() - box.rect().center());
    }
  }
  box.exec();
  if (active) active->activateWindow();
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}

QString TitleFromFileName(const QString& path) {
  QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.indexOf(u'.');
  if (dot >= 0) name.truncate(dot);
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

QString ExceptionDisplayText(std::string_view message) {
  QString text = FromAnsi(message);
  // Tests the raw byte. Without the cast, a signed char such as 0xF3 would be negative, compare
  // below "." and get no full stop.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') text += u'.';
  return text;
}

}  // namespace app

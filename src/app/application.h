// The application object: start-up, the message loop and the default display
// of a failure that leaves an event handler.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <string_view>

namespace app {

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  // Made from the executable's file name; the caption of failure messages.
  const QString& Title() const noexcept { return title_; }

  // Delivers the event; a std::exception thrown on the way is shown by
  // HandleException and the program goes on.
  bool notify(QObject* receiver, QEvent* event) override;

  // Shows the failure's message (Windows-1252 text) with ShowException.
  void HandleException(const std::exception& failure);

  // A message box with one OK button and the error icon, modal for the whole
  // application. message is Windows-1252 text.
  void ShowException(std::string_view message);

 private:
  QString title_;
};

// Runs an event handler of the window. A failure it throws is shown by the
// application's default display right here: unwinding through the toolkit's
// own frames would skip their clean-up, so it must not get that far.
template <class Handler>
void HandleEvent(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& failure) {
    auto* application = dynamic_cast<TApplication*>(QCoreApplication::instance());
    if (!application) throw;
    application->HandleException(failure);
  }
}

// The file name without its directory, cut before its first ".", every
// character after the first in lower case: "C:/x/ABC.EXE" gives "Abc".
QString TitleFromFileName(const QString& path);

// The message with a full stop added when its last character comes after "."
// in the code page: after a letter, a digit or ":", not after ")" or a blank.
QString ExceptionDisplayText(std::string_view message);

}  // namespace app

// trackdemo-shot [--size WIDTHxHEIGHT] [--dark] <file.png>: the main window
// after one press of the convert button, drawn without a display and saved as
// an image. --size sets the window's inner size (default: the design size at
// 96 dpi, 878x685); --dark switches to a dark palette while the window runs,
// as a desktop changing its colour scheme would.
#include <QByteArray>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <optional>

#include "app/Unit1.h"
#include "app/application.h"

namespace {

struct Options {
  QSize size{878, 685};
  bool dark = false;
  QString file;
};

std::optional<Options> ParseOptions(QStringList args) {
  Options options;
  args.removeFirst();
  while (!args.isEmpty() && args.first().startsWith("--")) {
    const QString option = args.takeFirst();
    if (option == "--dark") {
      options.dark = true;
    } else if (option == "--size" && !args.isEmpty()) {
      const QRegularExpressionMatch size =
          QRegularExpression("^([1-9][0-9]*)x([1-9][0-9]*)$").match(args.takeFirst());
      if (!size.hasMatch()) return std::nullopt;
      options.size = QSize(size.captured(1).toInt(), size.captured(2).toInt());
    } else {
      return std::nullopt;
    }
  }
  if (args.size() != 1) return std::nullopt;
  options.file = args.first();
  return options;
}

QPalette DarkPalette() {
  const QColor text(225, 225, 225);
  QPalette dark(QColor(60, 60, 60), QColor(45, 45, 45));
  dark.setColor(QPalette::WindowText, text);
  dark.setColor(QPalette::ButtonText, text);
  dark.setColor(QPalette::Text, text);
  dark.setColor(QPalette::Base, QColor(28, 28, 28));
  dark.setColor(QPalette::AlternateBase, QColor(38, 38, 38));
  dark.setColor(QPalette::ToolTipBase, QColor(66, 62, 40));
  dark.setColor(QPalette::ToolTipText, QColor(245, 238, 200));
  dark.setColor(QPalette::Highlight, QColor(42, 110, 190));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
  return dark;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  app::TApplication application(argc, argv);
  const std::optional<Options> options = ParseOptions(QCoreApplication::arguments());
  if (!options) {
    std::fprintf(stderr, "usage: trackdemo-shot [--size WIDTHxHEIGHT] [--dark] <file.png>\n");
    return 2;
  }
  app::TForm1 form;
  // The screen without a display may be smaller than the window asked for.
  form.resize(options->size);
  form.show();
  QCoreApplication::processEvents();
  try {
    form.Button4Click();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trackdemo-shot: the convert command failed: %s\n", e.what());
    return 1;
  }
  if (options->dark) QApplication::setPalette(DarkPalette());
  QCoreApplication::processEvents();
  if (!form.grab().save(options->file, "PNG")) {
    std::fprintf(stderr, "trackdemo-shot: cannot write %s\n",
                 options->file.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}

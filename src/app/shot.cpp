// trackdemo-shot <file.png>: the main window after one press of the convert
// button, drawn without a display and saved as an image.
#include <QByteArray>
#include <QPixmap>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "app/Unit1.h"
#include "app/application.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  app::TApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: trackdemo-shot <file.png>\n");
    return 2;
  }
  app::TForm1 form;
  form.show();
  QCoreApplication::processEvents();
  try {
    form.Button4Click();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trackdemo-shot: the convert command failed: %s\n", e.what());
    return 1;
  }
  QCoreApplication::processEvents();
  if (!form.grab().save(args[1], "PNG")) {
    std::fprintf(stderr, "trackdemo-shot: cannot write %s\n", args[1].toLocal8Bit().constData());
    return 1;
  }
  return 0;
}

// Program start: the application object, the main window, the message loop.
#include "app/Unit1.h"
#include "app/application.h"

int main(int argc, char* argv[]) {
  app::TApplication application(argc, argv);
  // Ties the window to the installed desktop entry, and so to its icon.
  QGuiApplication::setDesktopFileName("trackdemo");
  app::TForm1 Form1;
  Form1.show();
  return application.exec();
}

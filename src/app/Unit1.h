// The main window: a button that converts the sample track data to object
// text and back, the two text areas that show both sides, and a status bar
// that links to the author's web page.
#pragma once

#include <QWidget>

class QPushButton;
class QSplitter;
class QStatusBar;

namespace app {

class TMemo;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  QWidget* Panel1() const noexcept { return FPanel1; }
  QSplitter* Splitter1() const noexcept { return FSplitter1; }
  TMemo* Memo1() const noexcept { return FMemo1; }
  TMemo* Memo2() const noexcept { return FMemo2; }
  QPushButton* Button4() const noexcept { return FButton4; }
  QStatusBar* StatusBar1() const noexcept { return FStatusBar1; }

 public slots:
  // The convert command: the sample's object text goes to the end of Memo1,
  // the first object text in Memo1 is read back and its listing goes to
  // Memo2. A failure leaves Memo1 as it is and Memo2 untouched.
  void Button4Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetUpForm();
  void CreatePanel();
  void CreateSplitter();
  void CreateMemos();
  void CreateButton();
  void CreateStatusBar();
  void SetTabOrder();
  void SetMinimumSize();
  void PlaceOnScreen();
  void AlignControls();
  // Memo2 in the tooltip colours of the window's current palette.
  void ColourMemo2();
  // Opens the author's web page; any mouse button will do.
  void StatusBar1MouseDown();

  // Design pixels (96 per inch) on this screen.
  int Scale(int pixels) const;

  QWidget* FPanel1 = nullptr;
  QSplitter* FSplitter1 = nullptr;
  TMemo* FMemo1 = nullptr;
  TMemo* FMemo2 = nullptr;
  QPushButton* FButton4 = nullptr;
  QStatusBar* FStatusBar1 = nullptr;
};

}  // namespace app

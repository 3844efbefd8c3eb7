#include "app/Unit1.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <string>

#include <objecttext/conversions.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/strings.h>
#include "app/application.h"
#include "app/memo.h"
#include "app/placement.h"
#include "demo/sample.h"
#include "demo/settings.h"
#include "trackdata/UTTrackData.h"

namespace app {
namespace {

// The object read back is listed as track data; anything else is refused.
// Windows-1252 text, like every failure message ("\xED" is "í").
constexpr std::string_view kNotTrackData =
    "El objeto le\xED"
    "do es un %s, no un TTrackData";

// Layout at 96 pixels per inch. The client area is what the controls fill:
// the outer 886 x 719 less the design desktop's 4-pixel frame and 30-pixel
// caption.
constexpr int kFormLeft = 383;
constexpr int kFormTop = 137;
constexpr int kFormWidth = 886;
constexpr int kFormHeight = 719;
constexpr int kClientWidth = 878;
constexpr int kClientHeight = 685;
constexpr int kPanelTop = 74;
constexpr int kMemo1Width = 416;
constexpr int kMemoMinWidth = 30;  // what the splitter leaves each area at least
constexpr int kSplitterWidth = 6;
constexpr int kButtonLeft = 16;
constexpr int kButtonTop = 16;
constexpr int kButtonWidth = 281;
constexpr int kButtonHeight = 25;
constexpr int kStatusBarHeight = 19;
constexpr int kDesignDpi = 96;

QString FromAnsi(std::string_view ansi) {
  const std::u16string text = rtl::AnsiToUnicode(ansi);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  SetUpForm();
  CreatePanel();
  CreateSplitter();
  CreateMemos();
  CreateButton();
  CreateStatusBar();
  SetTabOrder();
  SetMinimumSize();
  PlaceOnScreen();
  AlignControls();
  FSplitter1->setSizes(
      {Scale(kMemo1Width), FSplitter1->width() - Scale(kMemo1Width) - FSplitter1->handleWidth()});
}

void TForm1::SetUpForm() {
  setObjectName("Form1");
  setWindowTitle("Ejemplo de convertir clases a string");
  QFont font;
  if (QFontDatabase::families().contains("MS Sans Serif")) {
    font = QFont("MS Sans Serif");
  } else {
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
  }
  font.setPointSize(8);
  setFont(font);
  setWindowIcon(QIcon(":/trackdemo/trackdemo.png"));
}

void TForm1::CreatePanel() {
  // A raised panel; its caption sits centred behind the text areas.
  auto* panel = new QLabel("Panel1", this);
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setAlignment(Qt::AlignCenter);
  FPanel1 = panel;
}

void TForm1::CreateSplitter() {
  FSplitter1 = new QSplitter(Qt::Horizontal, FPanel1);
  FSplitter1->setObjectName("Splitter1");
  FSplitter1->setHandleWidth(Scale(kSplitterWidth));
  // A line follows the mouse while dragging; the areas resize on release.
  FSplitter1->setOpaqueResize(false);
  // Dragging stops at each area's minimum width instead of hiding it.
  FSplitter1->setChildrenCollapsible(false);
  // The splitter covers the panel's inside; painting its background keeps
  // the panel's caption from showing through the gap between the areas.
  FSplitter1->setAutoFillBackground(true);
}

void TForm1::CreateMemos() {
  FMemo1 = new TMemo;
  FMemo1->setObjectName("Memo1");
  FMemo1->setMinimumWidth(Scale(kMemoMinWidth));
  FSplitter1->addWidget(FMemo1);

  FMemo2 = new TMemo;
  FMemo2->setObjectName("Memo2");
  FMemo2->setMinimumWidth(Scale(kMemoMinWidth));
  ColourMemo2();
  FSplitter1->addWidget(FMemo2);

  // Memo1 keeps its width when the window grows; Memo2 takes the rest.
  FSplitter1->setStretchFactor(0, 0);
  FSplitter1->setStretchFactor(1, 1);
  FSplitter1->handle(1)->setCursor(Qt::SplitHCursor);
}

void TForm1::CreateButton() {
  FButton4 = new QPushButton("Convertir estructura de clases a string", this);
  FButton4->setObjectName("Button4");
  FButton4->setGeometry(Scale(kButtonLeft), Scale(kButtonTop), Scale(kButtonWidth),
                        Scale(kButtonHeight));
  // Enter presses the focused button (see eventFilter).
  FButton4->installEventFilter(this);
  connect(FButton4, &QPushButton::clicked, this,
          [this] { HandleEvent([this] { Button4Click(); }); });
}

void TForm1::CreateStatusBar() {
  FStatusBar1 = new QStatusBar(this);
  FStatusBar1->setObjectName("StatusBar1");
  FStatusBar1->setCursor(Qt::PointingHandCursor);
  FStatusBar1->showMessage(FromAnsi(std::string(demo::AuthorName) + std::string(7, ' ') +
                                    std::string(demo::AuthorWebAddress) + "." +
                                    std::string(14, ' ') + "2013"));
  FStatusBar1->installEventFilter(this);
}

void TForm1::SetTabOrder() {
  setTabOrder(FMemo1, FMemo2);
  setTabOrder(FMemo2, FButton4);
}

void TForm1::SetMinimumSize() {
  // Small enough for any screen, large enough to keep the button, both areas
  // with their scroll bars and the status bar whole.
  const int panelFrame = FPanel1->width() - FPanel1->contentsRect().width();
  const QSize areas = FSplitter1->minimumSizeHint();
  setMinimumSize(std::max(Scale(2 * kButtonLeft + kButtonWidth), areas.width() + panelFrame),
                 Scale(kPanelTop) + areas.height() + panelFrame + Scale(kStatusBarHeight));
}

void TForm1::PlaceOnScreen() {
  // The design rectangle is the outer one, frame and caption included.
  const QRect design(Scale(kFormLeft), Scale(kFormTop), Scale(kFormWidth), Scale(kFormHeight));
  const QSize frame(Scale(kFormWidth) - Scale(kClientWidth),
                    Scale(kFormHeight) - Scale(kClientHeight));
  QScreen* screen = QGuiApplication::screenAt(design.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect outer =
      screen ? FitIntoArea(design, minimumSize() + frame, screen->availableGeometry()) : design;
  move(outer.topLeft());
  resize(outer.size() - frame);
}

void TForm1::AlignControls() {
  // The status bar sits at the bottom, as wide as the window; the panel is
  // anchored on all four sides: from under the button down to the status
  // bar. The text areas fill the panel's inside.
  const int barHeight = Scale(kStatusBarHeight);
  const int panelTop = Scale(kPanelTop);
  FStatusBar1->setGeometry(0, height() - barHeight, width(), barHeight);
  FPanel1->setGeometry(0, panelTop, width(), height() - barHeight - panelTop);
  FSplitter1->setGeometry(FPanel1->contentsRect());
}

void TForm1::ColourMemo2() {
  // Background and text together, so the area stays readable in any palette.
  QPalette colours;
  colours.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
  colours.setColor(QPalette::Text, palette().color(QPalette::ToolTipText));
  FMemo2->setPalette(colours);
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A new palette for the application or the window, the desktop's or the user's.
  if (event->type() == QEvent::PaletteChange && FMemo2) ColourMemo2();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (FStatusBar1) AlignControls();
}

int TForm1::Scale(int pixels) const {
  return (pixels * logicalDpiY() + kDesignDpi / 2) / kDesignDpi;
}

void TForm1::Button4Click() {
  const std::unique_ptr<trackdata::TTrackData> sample = demo::BuildSampleTrackData();
  FMemo1->AppendLine(objecttext::ClassesToString(*sample));
  TMemoTextSource source(*FMemo1->document());
  const std::unique_ptr<rtl::TComponent> object = objecttext::StringToClasses(source);
  const auto* data = dynamic_cast<const trackdata::TTrackData*>(object.get());
  if (!data) throw rtl::Exception(rtl::Format(kNotTrackData, {object->ClassName()}));
  // Listed apart and appended in one edit, which costs the same however
  // much Memo2 holds.
  rtl::TStringList listing;
  data->_debug(listing);
  FMemo2->AppendLines(listing.Lines());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // The second press of a double click arrives as a double click, not as a
  // press; it is a press all the same.
  if (watched == FStatusBar1 &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
    HandleEvent([this] { StatusBar1MouseDown(); });
  // Enter, from either key, presses the focused button as Space does. The
  // button is not made a default one: Enter in a text area stays a line break.
  if (watched == FButton4 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      FButton4->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::StatusBar1MouseDown() {
  QDesktopServices::openUrl(QUrl(FromAnsi(std::string(demo::AuthorWebAddress) + "/")));
}

}  // namespace app

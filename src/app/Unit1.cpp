#include "app/Unit1.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QString>
#include <QUrl>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/memo.h"
#include "demo/sample.h"
#include "demo/settings.h"
#include <objecttext/conversions.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/strings.h>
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
constexpr int kClientWidth = 878;
constexpr int kClientHeight = 685;
constexpr int kPanelHeight = 592;
constexpr int kMemo1Width = 416;
constexpr int kSplitterWidth = 6;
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
  move(Scale(kFormLeft), Scale(kFormTop));
  resize(Scale(kClientWidth), Scale(kClientHeight));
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
}

void TForm1::CreateMemos() {
  FMemo1 = new TMemo;
  FMemo1->setObjectName("Memo1");
  FSplitter1->addWidget(FMemo1);

  FMemo2 = new TMemo;
  FMemo2->setObjectName("Memo2");
  QPalette palette = FMemo2->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
  FMemo2->setPalette(palette);
  FSplitter1->addWidget(FMemo2);

  // Memo1 keeps its width when the window grows; Memo2 takes the rest.
  FSplitter1->setStretchFactor(0, 0);
  FSplitter1->setStretchFactor(1, 1);
  FSplitter1->handle(1)->setCursor(Qt::SplitHCursor);
}

void TForm1::CreateButton() {
  FButton4 = new QPushButton("Convertir estructura de clases a string", this);
  FButton4->setObjectName("Button4");
  FButton4->setGeometry(Scale(16), Scale(16), Scale(281), Scale(25));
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

void TForm1::AlignControls() {
  // The status bar sits at the bottom, the panel of fixed height just above
  // it, both as wide as the window; the text areas fill the panel's inside.
  const int barHeight = Scale(kStatusBarHeight);
  const int panelHeight = Scale(kPanelHeight);
  FStatusBar1->setGeometry(0, height() - barHeight, width(), barHeight);
  FPanel1->setGeometry(0, height() - barHeight - panelHeight, width(), panelHeight);
  FSplitter1->setGeometry(FPanel1->contentsRect());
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
  // The second press of a double click comes as a press too.
  if (watched == FStatusBar1 && event->type() == QEvent::MouseButtonPress)
    HandleEvent([this] { StatusBar1MouseDown(); });
  return QWidget::eventFilter(watched, event);
}

void TForm1::StatusBar1MouseDown() {
  QDesktopServices::openUrl(QUrl(FromAnsi(std::string(demo::AuthorWebAddress) + "/")));
}

}  // namespace app

// The start's reference of the same window: what the main window shows at start with no file (its
// size, title, icon, controls, texts and face), written from scratch in plain Qt Widgets as an expert
// writes it to start fast: the face set once on the application before any widget is made, every
// control placed by a literal rectangle, no layout, no model behind the list until it has a page.
//
//   same_window                    shows the window until it is closed
//   same_window --quit-after-show  shows it and ends at the first pass of the event loop (smoke run)

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#include <cstdio>
#include <cstring>

namespace {

struct Place {
  int x;
  int y;
  int cx;
  int cy;
};

// The main window's rectangles at 96 dpi, as it places them (client size 467 x 369).
constexpr Place kSelectFile{373, 286, 88, 23};
constexpr Place kList{23, 49, 438, 232};
constexpr Place kPrev{23, 23, 16, 20};
constexpr Place kNext{40, 23, 16, 20};
constexpr Place kHelp{282, 286, 88, 23};
constexpr Place kAddress{154, 2, 93, 23};
constexpr Place kProgress{23, 343, 438, 20};
constexpr int kRowLabelX = 5;
constexpr int kRowLabelY = 52;
constexpr int kRowLabelCx = 14;
constexpr int kRowLabelCy = 13;
constexpr Place kAddressCaption{79, 8, 60, 13};
constexpr Place kChars{154, 24, 306, 23};
constexpr Place kCharsCaption{79, 29, 68, 13};
constexpr Place kLastAddress{256, 7, 75, 13};
constexpr Place kPath{25, 325, 434, 13};
constexpr Place kIcon{140, 284, 32, 33};

template <typename Widget>
Widget* Make(QWidget* pParent, const Place& place) {
  auto* pWidget = new Widget(pParent);
  pWidget->setGeometry(place.x, place.y, place.cx, place.cy);
  return pWidget;
}

QPushButton* Button(QWidget* pParent, const Place& place, const QString& text) {
  auto* pButton = Make<QPushButton>(pParent, place);
  pButton->setText(text);
  // The window's buttons never become the default by taking the focus, so none is drawn as one.
  pButton->setAutoDefault(false);
  return pButton;
}

template <typename Widget = QLabel>
QLabel* Label(QWidget* pParent, const Place& place, const QString& text) {
  auto* pLabel = Make<Widget>(pParent, place);
  pLabel->setText(text);
  pLabel->setTextFormat(Qt::PlainText);
  return pLabel;
}

// A label in a one-pixel sunken panel, its contents from the panel's inner edge.
QLabel* Sunken(QLabel* pLabel) {
  pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pLabel->setIndent(0);
  return pLabel;
}

// A row label's text is wider than its panel: the window narrows it to fit rather than cut it off.
class NarrowedLabel final : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent* pEvent) override {
    const QRect rcText = contentsRect();
    const int cxText =
        std::max(fontMetrics().horizontalAdvance(text()), fontMetrics().boundingRect(text()).width());
    if (cxText <= rcText.width()) {
      QLabel::paintEvent(pEvent);
      return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    painter.translate(rcText.topLeft());
    painter.scale(static_cast<double>(rcText.width()) / cxText, 1.0);
    style()->drawItemText(&painter, QRect(0, 0, cxText, rcText.height()), static_cast<int>(alignment()),
                          palette(), isEnabled(), text(), foregroundRole());
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool bQuit = argc == 2 && std::strcmp(argv[1], "--quit-after-show") == 0;
  if (argc > 1 && !bQuit) {
    std::fprintf(stderr, "usage: same_window [--quit-after-show]\n");
    return 2;
  }
  // The window's class names the desktop file and the program, as the main window's does.
  qputenv("RESOURCE_NAME", "local.vemo.viewer");
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("local.vemo.viewer"));
  QApplication::setApplicationName(QStringLiteral("Vemo"));
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPointSize(9);
  QApplication::setFont(font);

  QDialog window(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  window.setWindowTitle(QStringLiteral("Vemo"));
  // Read as what it is: a reader left to find the format loads every image format plugin to ask it.
  QImageReader iconReader(QStringLiteral(":/vemo.png"), "png");
  iconReader.setAutoDetectImageFormat(false);
  const QPixmap icon = QPixmap::fromImage(iconReader.read());
  window.setWindowIcon(QIcon(icon));
  window.setFixedSize(467, 369);

  // In the window's tab order, the first tab stop first.
  QPushButton* pSelectFile = Button(&window, kSelectFile, QStringLiteral("ﾌｧｲﾙを選択"));
  auto* pList = Make<QListView>(&window, kList);
  pList->setFrameStyle(QFrame::Box | QFrame::Plain);
  pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pList->horizontalScrollBar()->setEnabled(false);
  Button(&window, kPrev, QStringLiteral("＜"));
  Button(&window, kNext, QStringLiteral("＞"));
  Button(&window, kHelp, QStringLiteral("ﾍﾙﾌﾟ"));
  Make<QLineEdit>(&window, kAddress)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* pProgress = Make<QProgressBar>(&window, kProgress);
  pProgress->setValue(0);
  pProgress->setTextVisible(false);
  for (int nRow = 0; nRow < 16; ++nRow) {
    const Place place{kRowLabelX, kRowLabelY + kRowLabelCy * nRow, kRowLabelCx, kRowLabelCy};
    Sunken(Label<NarrowedLabel>(&window, place, QStringLiteral("0%1").arg(nRow, 0, 16)));
  }
  Label(&window, kAddressCaption, QStringLiteral("Address --"));
  Make<QLineEdit>(&window, kChars);
  Label(&window, kCharsCaption, QStringLiteral("Character --"));
  Label(&window, kLastAddress, QString());
  Label(&window, kPath, QString());
  QLabel* pIcon = Sunken(Make<QLabel>(&window, kIcon));
  pIcon->setAlignment(Qt::AlignCenter);
  pIcon->setPixmap(icon);
  pSelectFile->setFocus();

  if (bQuit) {
    QTimer::singleShot(0, &window, &QDialog::reject);
  }
  // Modal, as the main window is.
  return window.exec() == QDialog::Rejected ? 0 : 1;
}

#include "app/DumpApp.h"
#include "framework/Menu.h"
#include "framework/qt/Caption.h"
#include "framework/qt/Icon.h"
#include "framework/qt/Modeless.h"
#include "framework/qt/SystemMenu.h"
#include "framework/qt/Window.h"
#include "res/resource.h"
#include "support/ModalScript.h"
#include "support/ViewerState.h"
#include "viewer/DumpDlg.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kPollMs = 10;
constexpr int kTimeoutMs = 5000;

// The focused widget of a window, where the keyboard's keys go.
QWidget* KeyTarget(QWidget* pWindow) {
  QWidget* pFocus = pWindow->focusWidget();
  return pFocus != nullptr ? pFocus : pWindow;
}

// Answers the next popup menu that opens: records what it shows, then chooses the entry whose text
// is strChoice with the keyboard, or dismisses the menu with Escape when strChoice is empty.
struct PopupSeen {
  QStringList texts;  // "-" for a separator
  QPoint pos;
  bool bSeen = false;
};

void AnswerPopup(const QString& strChoice, PopupSeen* pSeen) {
  auto* pTimer = new QTimer;
  auto nWaited = std::make_shared<int>(0);
  pTimer->setInterval(kPollMs);
  QObject::connect(pTimer, &QTimer::timeout, [=] {
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (pMenu == nullptr || !pMenu->isVisible()) {
      if ((*nWaited += kPollMs) > kTimeoutMs) {
        ADD_FAILURE() << "no popup menu appeared";
        pTimer->deleteLater();
      }
      return;
    }
    pTimer->stop();
    pTimer->deleteLater();
    pSeen->bSeen = true;
    pSeen->pos = pMenu->pos();
    QAction* pChoice = nullptr;
    for (QAction* pAction : pMenu->actions()) {
      pSeen->texts << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
      if (!strChoice.isEmpty() && pAction->text() == strChoice) pChoice = pAction;
    }
    if (pChoice != nullptr) {
      pMenu->setActiveAction(pChoice);
      QTest::keyClick(pMenu, Qt::Key_Return);
    } else {
      if (!strChoice.isEmpty()) ADD_FAILURE() << "no entry " << strChoice.toStdString() << " in the menu";
      QTest::keyClick(pMenu, Qt::Key_Escape);
    }
  });
  pTimer->start();
}

QString Utf8(LPCTSTR psz) {
  return QString::fromUtf8(psz);
}

// The main window as the program runs it, modeless so the test can reach it between events.
class ChromeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(qtport::ShowModeless(m_dlg));
    theApp.m_pMainWnd = &m_dlg;
    m_pWindow = m_dlg.m_hWnd;
    ASSERT_NE(m_pWindow, nullptr);
    m_pWindow->activateWindow();
    QApplication::processEvents();
  }

  void TearDown() override {
    theApp.m_pMainWnd = nullptr;
    if (m_dlg.GetSafeHwnd() != nullptr) m_dlg.DestroyWindow();
  }

  [[nodiscard]] QWidget* Control(int nID) const {
    CWnd* pItem = m_dlg.GetDlgItem(nID);
    return pItem != nullptr ? pItem->m_hWnd : nullptr;
  }

  CDumpDlg m_dlg;
  QWidget* m_pWindow = nullptr;
};

TEST_F(ChromeTest, SystemMenuHoldsCloseAndTheAppendedAboutEntry) {
  CMenu* pMenu = m_dlg.GetSystemMenu(FALSE);
  ASSERT_NE(pMenu, nullptr);
  ASSERT_EQ(pMenu->GetMenuItemCount(), 3);
  EXPECT_EQ(pMenu->GetItem(0).nID, SC_CLOSE);
  EXPECT_EQ(pMenu->GetItem(0).strText, CString("閉じる(&C)"));
  EXPECT_NE(pMenu->GetItem(1).nFlags & MF_SEPARATOR, 0U);
  EXPECT_EQ(pMenu->GetItem(2).nID, static_cast<UINT_PTR>(IDM_ABOUTBOX));
  EXPECT_EQ(pMenu->GetItem(2).strText, CString("ﾊﾞｰｼﾞｮﾝ情報(Vemo) (&A)..."));
  // The same menu each time, not a fresh one that loses the entry.
  EXPECT_EQ(m_dlg.GetSystemMenu(FALSE), pMenu);

  PopupSeen seen;
  AnswerPopup(QString(), &seen);
  qtport::TrackSystemMenu(&m_dlg, m_pWindow->mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(seen.bSeen);
  EXPECT_EQ(seen.texts,
            (QStringList{Utf8("閉じる(&C)"), QStringLiteral("-"), Utf8("ﾊﾞｰｼﾞｮﾝ情報(Vemo) (&A)...")}));
  EXPECT_TRUE(m_dlg.IsWindowVisible()) << "a dismissed menu sends no command";
}

// What the About box shows while it is up, taken inside the modal run.
struct AboutSeen {
  QString strTitle;
  QStringList labels;
  bool bHasIcon = false;
  bool bIconSunkenEdge = false;  // the client edge: two pixels, sunken
  bool bBlocksOwner = false;
  bool bOverOwner = false;
};

ModalScript::Answer InspectAbout(QWidget* pOwner, AboutSeen* pSeen, ModalScript::Answer close) {
  return [=](QWidget* pModal) {
    pSeen->strTitle = pModal->windowTitle();
    for (QLabel* pLabel : pModal->findChildren<QLabel*>()) {
      if (pLabel->pixmap().isNull()) {
        pSeen->labels << pLabel->text();
      } else {
        pSeen->bHasIcon = true;
        pSeen->bIconSunkenEdge = pLabel->frameShape() == QFrame::Panel &&
                                 pLabel->frameShadow() == QFrame::Sunken && pLabel->lineWidth() == 2;
      }
    }
    // The toolkit keeps input from the owner while a modal dialog is up, without greying it.
    pSeen->bBlocksOwner = pModal->isModal() && QApplication::activeModalWidget() == pModal;
    const QPoint delta = pModal->frameGeometry().center() - pOwner->frameGeometry().center();
    pSeen->bOverOwner = pModal->parentWidget() == pOwner && delta.manhattanLength() <= 2;
    close(pModal);
  };
}

ModalScript::Answer PressEscape() {
  return [](QWidget* pModal) { QTest::keyClick(KeyTarget(pModal), Qt::Key_Escape); };
}

struct AboutCase {
  const char* pszName;
  UINT nID;  // the low four bits are the platform's and must not matter
  bool bEscape;
};

class AboutBoxTest : public ChromeTest, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(AboutBoxTest, OpensModalOverTheMainWindowAndCloses) {
  const AboutCase& c = GetParam();
  AboutSeen seen;
  ModalScript script(InspectAbout(m_pWindow, &seen, c.bEscape ? PressEscape() : ClickButton("OK")));
  m_dlg.SendMessage(WM_SYSCOMMAND, c.nID, 0);
  ASSERT_TRUE(script.Done());

  EXPECT_EQ(seen.strTitle, Utf8("ﾊﾞｰｼﾞｮﾝ情報(Vemo)"));
  EXPECT_TRUE(seen.labels.contains(QStringLiteral("Vemo Version 1.09")));
  EXPECT_TRUE(seen.labels.contains(QStringLiteral("Wed Jan 21 23:05:30 1998")));
  EXPECT_TRUE(seen.bHasIcon);
  EXPECT_TRUE(seen.bIconSunkenEdge);
  EXPECT_TRUE(seen.bBlocksOwner);
  EXPECT_TRUE(seen.bOverOwner);
  EXPECT_TRUE(m_dlg.IsWindowEnabled());
  EXPECT_TRUE(m_dlg.IsWindowVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutBoxTest,
                         ::testing::Values(AboutCase{"Ok", IDM_ABOUTBOX, false},
                                           AboutCase{"Escape", IDM_ABOUTBOX, true},
                                           AboutCase{"LowBitsSet", IDM_ABOUTBOX | 0x000F, false}),
                         [](const ::testing::TestParamInfo<AboutCase>& param) {
                           return param.param.pszName;
                         });

// The platform's owner was disabled only in that it took no input: the main window is not greyed.
TEST_F(ChromeTest, WhileTheAboutBoxIsUpTheMainWindowLooksAsBeforeAndTakesNoInput) {
  auto* pNext = qobject_cast<QAbstractButton*>(Control(IDC_NEXT));
  ASSERT_NE(pNext, nullptr);
  int nPressed = 0;
  QObject::connect(pNext, &QAbstractButton::pressed, [&] { ++nPressed; });
  const QPoint next = pNext->mapTo(m_pWindow, pNext->rect().center());
  const QImage before = m_pWindow->grab().toImage();

  QImage during;
  BOOL bEnabled = TRUE;
  int nPressedDuring = -1;
  ModalScript script([&](QWidget* pModal) {
    during = m_pWindow->grab().toImage();
    bEnabled = m_dlg.IsWindowEnabled();
    // A click as the window system delivers it, through the toolkit's modality check.
    QTest::mouseClick(m_pWindow->windowHandle(), Qt::LeftButton, Qt::NoModifier, next);
    nPressedDuring = nPressed;
    ClickButton("OK")(pModal);
  });
  m_dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  ASSERT_TRUE(script.Done());

  EXPECT_TRUE(during == before) << "the main window is drawn otherwise while the About box is up";
  EXPECT_FALSE(bEnabled);
  EXPECT_EQ(nPressedDuring, 0);
  // The same click once the box is gone reaches the button, so the one above was kept from it.
  QTest::mouseClick(m_pWindow->windowHandle(), Qt::LeftButton, Qt::NoModifier, next);
  EXPECT_EQ(nPressed, 1);
  EXPECT_TRUE(m_dlg.IsWindowEnabled());
}

TEST_F(ChromeTest, AboutEntryOfTheMenuOpensTheAboutBox) {
  PopupSeen seen;
  AnswerPopup(Utf8("ﾊﾞｰｼﾞｮﾝ情報(Vemo) (&A)..."), &seen);
  QString strTitle;
  ModalScript script([&](QWidget* pModal) {
    strTitle = pModal->windowTitle();
    QTest::keyClick(KeyTarget(pModal), Qt::Key_Return);  // OK is the default button
  });
  qtport::TrackSystemMenu(&m_dlg, m_pWindow->mapToGlobal(QPoint(0, 0)));
  EXPECT_TRUE(script.Wait());
  EXPECT_EQ(strTitle, Utf8("ﾊﾞｰｼﾞｮﾝ情報(Vemo)"));
  EXPECT_TRUE(m_dlg.IsWindowVisible());
}

TEST_F(ChromeTest, WindowIconIsIcon128BigAndSmall) {
  const HICON hIcon = theApp.LoadIcon(IDR_MAINFRAME);
  ASSERT_NE(hIcon, nullptr);
  EXPECT_EQ(theApp.LoadIcon(IDR_MAINFRAME), hIcon) << "one handle per icon for the process";
  EXPECT_EQ(hIcon->pixmap.size(), QSize(32, 32));
  EXPECT_EQ(ViewerState(m_dlg).m_hIcon, hIcon);
  EXPECT_EQ(m_dlg.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(hIcon));
  EXPECT_FALSE(m_pWindow->windowIcon().isNull());
  // Both slots were set to it: replacing each one gives it back.
  const HICON hAbout = theApp.LoadIcon(IDI_ABOUT);
  ASSERT_NE(hAbout, nullptr);
  EXPECT_EQ(m_dlg.SetIcon(hAbout, TRUE), hIcon);
  EXPECT_EQ(m_dlg.SetIcon(hAbout, FALSE), hIcon);
  EXPECT_EQ(theApp.LoadIcon(4711), nullptr);
}

// Each icon is a single 32 x 32 image of at most 16 colours.
TEST(ChromeIconTest, IconsAreSmallSixteenColourImages) {
  for (const UINT nID : {IDR_MAINFRAME, IDI_ABOUT}) {
    SCOPED_TRACE(nID);
    const AFX_ICONRES* pRes = AfxFindIcon(nID);
    ASSERT_NE(pRes, nullptr);
    const QStringList header = QString::fromLatin1(pRes->xpm[0]).split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(header.size(), 4);
    EXPECT_EQ(header[0].toInt(), 32);
    EXPECT_EQ(header[1].toInt(), 32);
    EXPECT_LE(header[2].toInt(), 16);
    const HICON hIcon = theApp.LoadIcon(nID);
    ASSERT_NE(hIcon, nullptr);
    EXPECT_EQ(hIcon->pixmap.size(), QSize(32, 32));
  }
}

TEST_F(ChromeTest, HelpWithoutAHelpFileSaysSoAndTheProgramGoesOn) {
  QWidget* pHelp = Control(static_cast<int>(ID_HELP_FINDER));
  auto* pButton = qobject_cast<QAbstractButton*>(pHelp);
  ASSERT_NE(pButton, nullptr);
  QString strText;
  ModalScript script(ReadMessageBox(&strText));
  pButton->click();
  EXPECT_TRUE(script.Wait());

  // Nothing installs a help page for the test program; the message names the page it looked for.
  const QString strExpected =
      QStringLiteral("ヘルプ ファイル \"%1/share/chrome_test/help/index.html\" が見つかりません。")
          .arg(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/..")));
  EXPECT_EQ(strText, strExpected);
  EXPECT_TRUE(m_dlg.IsWindowVisible());
  EXPECT_TRUE(m_dlg.IsWindowEnabled());
  // Quitting help has nothing to close and asks nothing.
  m_dlg.WinHelp(0, HELP_QUIT);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Help is the program's own offer: its map's entry is all that routes the command, so without it
// the command reaches no handler and nothing opens.
TEST(ChromeHelpTest, OnlyTheProgramsMapEntryRoutesTheHelpCommand) {
  class CAppWithoutEntry final : public CWinApp {};  // the program's application less its map
  CAppWithoutEntry bare;
  ASSERT_EQ(AfxGetApp(), &theApp);
  QString strText;
  {
    ModalScript script(ReadMessageBox(&strText));
    EXPECT_TRUE(theApp.OnCmdMsg(ID_HELP_FINDER, 0));
  }
  EXPECT_TRUE(strText.startsWith(QStringLiteral("ヘルプ ファイル"))) << strText.toStdString();

  int nShown = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* pBox = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++nShown;
      pBox->reject();
    }
  });
  closer.start(kPollMs);
  EXPECT_FALSE(bare.OnCmdMsg(ID_HELP_FINDER, 0));
  EXPECT_EQ(nShown, 0);
}

// Renders the window's own paint, without its children, so the icon is not hidden by the list.
QImage RenderWindowOnly(QWidget* pWindow) {
  QImage image(pWindow->size(), QImage::Format_ARGB32);
  image.fill(Qt::magenta);
  pWindow->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  return image;
}

struct PaintCase {
  int cx, cy;  // client size
  int x, y;    // where the icon's top-left must land
};

class MinimizedPaintTest : public ChromeTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(MinimizedPaintTest, IconSitsWhereTheIntegerDivisionPutsIt) {
  const PaintCase& c = GetParam();
  m_pWindow->setFixedSize(c.cx, c.cy);
  m_pWindow->setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(m_dlg.IsIconic());
  const QImage image = RenderWindowOnly(m_pWindow);
  const QImage icon = theApp.LoadIcon(IDR_MAINFRAME)->pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  const QRgb background = m_pWindow->palette().color(m_pWindow->backgroundRole()).rgb();

  int nMismatches = 0;
  for (int py = 0; py < c.cy; ++py) {
    for (int px = 0; px < c.cx; ++px) {
      const bool bInIcon = px >= c.x && px < c.x + 32 && py >= c.y && py < c.y + 32;
      const QRgb expected = bInIcon ? icon.pixel(px - c.x, py - c.y) : background;
      if (image.pixel(px, py) != expected && nMismatches++ < 3) {
        ADD_FAILURE() << "pixel " << px << "," << py << " is " << std::hex << image.pixel(px, py) << ", not "
                      << expected;
      }
    }
  }
  EXPECT_EQ(nMismatches, 0);
}

// Odd and even sizes, and windows smaller than the icon where the division truncates toward zero.
INSTANTIATE_TEST_SUITE_P(Sizes, MinimizedPaintTest,
                         ::testing::Values(PaintCase{100, 80, 34, 24}, PaintCase{101, 81, 35, 25},
                                           PaintCase{160, 33, 64, 1}, PaintCase{20, 14, -5, -8}));

// A window with its own caption paints in its client area alone, below the caption.
TEST_F(ChromeTest, MinimizedWithItsOwnCaptionPaintsTheIconInTheClientArea) {
  m_pWindow->setFixedSize(100, 80);
  const int nHeight = qtport::Caption::Attach(m_pWindow)->height();
  m_pWindow->setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(m_dlg.IsIconic());
  const QImage image = RenderWindowOnly(m_pWindow);
  const QImage icon = theApp.LoadIcon(IDR_MAINFRAME)->pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(image.copy(34, 24 + nHeight, 32, 32), icon);
  EXPECT_EQ(image.pixel(0, nHeight), m_pWindow->palette().color(m_pWindow->backgroundRole()).rgb());
  EXPECT_EQ(image.pixel(0, nHeight - 1), QColor(Qt::magenta).rgb()) << "the caption's place is the caption's";
}

TEST_F(ChromeTest, NotMinimizedPaintsNoIcon) {
  m_pWindow->setFixedSize(100, 80);
  ASSERT_FALSE(m_dlg.IsIconic());
  const QImage image = RenderWindowOnly(m_pWindow);
  const QImage icon = theApp.LoadIcon(IDR_MAINFRAME)->pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_NE(image.copy(34, 24, 32, 32), icon);
}

// As the program starts: InitInstance runs inside the layer's guard, as AfxWinMain calls it, and
// runs the main window modally. The window's widgets are gone once it has closed, not left for an
// event loop that never runs again.
TEST(ChromeStartTest, TheMainWindowsWidgetsAreDeletedWhenInitInstanceReturns) {
  QPointer<QWidget> pWindow;
  QPointer<QWidget> pList;
  ModalScript script([&](QWidget* pModal) {
    pWindow = pModal;
    pList = pModal->findChild<QAbstractItemView*>();
    ASSERT_NE(pList, nullptr);
    QTest::keyClick(KeyTarget(pModal), Qt::Key_Escape);
  });
  const LRESULT bRun =
      qtport::CallGuarded(nullptr, [] { return static_cast<LRESULT>(theApp.InitInstance()); });
  theApp.m_pMainWnd = nullptr;  // it named InitInstance's own window object
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(bRun, FALSE);
  EXPECT_TRUE(pWindow.isNull());
  EXPECT_TRUE(pList.isNull());
}

// The menu's Close ends the modal run through the cancel path: the window passes on the system
// commands that are not its own.
TEST(ChromeCloseTest, TheMenusCloseEndsTheDialogAsCancel) {
  CDumpDlg dlg;
  theApp.m_pMainWnd = &dlg;
  PopupSeen seen;
  QTimer::singleShot(0, [&] {
    AnswerPopup(Utf8("閉じる(&C)"), &seen);
    qtport::TrackSystemMenu(&dlg, dlg.m_hWnd->mapToGlobal(QPoint(0, 0)));
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(seen.bSeen);
  theApp.m_pMainWnd = nullptr;
}

}  // namespace

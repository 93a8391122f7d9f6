#include "framework/Dialog.h"
#include "framework/ListBox.h"
#include "framework/qt/DialogWidget.h"
#include "framework/qt/Window.h"
#include "res/resource.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The main window's template and nothing of the viewer.
class LayoutDlg : public CDialog {
public:
  LayoutDlg() : CDialog(IDD_DUMP_DIALOG) {}
};

std::string Utf8(const QString& str) {
  return str.toStdString();
}

// The controls in the order the dialog made them.
std::vector<QWidget*> Controls(QWidget* pDialog) {
  std::vector<QWidget*> controls;
  for (QWidget* pChild : pDialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!pChild->isWindow()) {
      controls.push_back(pChild);
    }
  }
  return controls;
}

QString TextOf(const QWidget* pControl) {
  if (auto* pLabel = qobject_cast<const QLabel*>(pControl)) {
    return pLabel->text();
  }
  if (auto* pButton = qobject_cast<const QAbstractButton*>(pControl)) {
    return pButton->text();
  }
  return {};
}

void PressKey(int nKey) {
  QWidget* pTarget = QApplication::focusWidget();
  ASSERT_NE(pTarget, nullptr);
  QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
  QApplication::sendEvent(pTarget, &press);
  QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier);
  QApplication::sendEvent(pTarget, &release);
}

class LayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dlg.Create(IDD_DUMP_DIALOG));
    m_pDialog = m_dlg.GetSafeHwnd();
    m_pDialog->activateWindow();
    QApplication::processEvents();
  }

  LayoutDlg m_dlg;
  QWidget* m_pDialog = nullptr;
};

TEST(DialogUnitsTest, FollowTheFontsLettersAndHeight) {
  const AFX_DLGTEMPLATE* pTemplate = AfxFindDialogTemplate(IDD_DUMP_DIALOG);
  ASSERT_NE(pTemplate, nullptr);
  const QFont font = qtport::DialogFont(*pTemplate);
  EXPECT_EQ(Utf8(QFontInfo(font).family()), "IPAPGothic");
  const qtport::BaseUnits units = qtport::GetDialogBaseUnits(font);
  EXPECT_EQ(units.cx, 7);
  EXPECT_EQ(units.cy, 13);

  // Each of the four values is mapped on its own and rounded half away from zero, as MulDiv does.
  struct Case {
    short x, y, cx, cy;
    QRect expected;
  };
  const Case cases[] = {
      {13, 30, 250, 143, QRect(23, 49, 438, 232)},  // 22.75, 48.75, 437.5, 232.375
      {3, 32, 8, 8, QRect(5, 52, 14, 13)},          // 5.25, 52, 14, 13
      {1, 1, 2, 3, QRect(2, 2, 4, 5)},              // 1.75, 1.625, 3.5, 4.875
      {267, 227, 0, 0, QRect(467, 369, 0, 0)},      // 467.25, 368.875
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qtport::MapDialogRect(qtport::BaseUnits{7, 13}, c.x, c.y, c.cx, c.cy), c.expected)
        << c.x << "," << c.y << " " << c.cx << "x" << c.cy;
  }
}

TEST_F(LayoutTest, EveryControlStandsWhereItsDialogUnitsPutIt) {
  const AFX_DLGTEMPLATE* pTemplate = AfxFindDialogTemplate(IDD_DUMP_DIALOG);
  const std::vector<QWidget*> controls = Controls(m_pDialog);
  ASSERT_EQ(controls.size(), 30U);
  ASSERT_EQ(pTemplate->items.size(), 30U);
  const auto MulDiv = [](int n, int num, int den) { return (n * num + den / 2) / den; };
  for (size_t i = 0; i < controls.size(); ++i) {
    const AFX_DLGITEM& item = pTemplate->items[i];
    const QWidget* pControl = controls[i];
    SCOPED_TRACE("control " + std::to_string(i) + " id " + std::to_string(item.nID));
    EXPECT_EQ(qtport::ControlId(pControl), item.nID);
    EXPECT_EQ(qtport::WindowStyle(pControl), item.dwStyle);
    EXPECT_EQ(qtport::CodePage(pControl), item.nCodePage);
    EXPECT_EQ(pControl->geometry(), QRect(MulDiv(item.x, 7, 4), MulDiv(item.y, 13, 8), MulDiv(item.cx, 7, 4),
                                          MulDiv(item.cy, 13, 8)));
    if (std::string(item.lpszClass) != "ListBox" && std::string(item.lpszClass) != "Edit" &&
        std::string(item.lpszClass) != "msctls_progress32" && (item.dwStyle & SS_TYPEMASK) != SS_ICON) {
      EXPECT_EQ(Utf8(TextOf(pControl)), item.lpszText);
    }
    EXPECT_EQ(Utf8(QFontInfo(pControl->font()).family()), "IPAPGothic");
  }
  // A few by hand, so the table above cannot agree with a wrong template.
  EXPECT_EQ(m_dlg.GetDlgItem(IDC_SELECT_FILE)->GetSafeHwnd()->geometry(), QRect(373, 286, 88, 23));
  EXPECT_EQ(m_dlg.GetDlgItem(IDC_DUMP)->GetSafeHwnd()->geometry(), QRect(23, 49, 438, 232));
  EXPECT_EQ(Utf8(TextOf(m_dlg.GetDlgItem(ID_HELP_FINDER)->GetSafeHwnd())), "ﾍﾙﾌﾟ");
}

TEST_F(LayoutTest, WindowHasItsCaptionAFixedSizeAndOnlyACloseBox) {
  EXPECT_EQ(Utf8(m_pDialog->windowTitle()), "Vemo");
  EXPECT_EQ(m_pDialog->size(), QSize(467, 369));
  EXPECT_EQ(m_pDialog->minimumSize(), m_pDialog->maximumSize());
  const Qt::WindowFlags flags = m_pDialog->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((m_pDialog->frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(LayoutTest, TheHiddenCancelButtonIsNeverShown) {
  QWidget* pCancel = m_dlg.GetDlgItem(IDCANCEL)->GetSafeHwnd();
  EXPECT_EQ(Utf8(TextOf(pCancel)), "Button2");
  EXPECT_FALSE(pCancel->isVisible());
  m_pDialog->hide();
  m_pDialog->show();
  EXPECT_FALSE(pCancel->isVisible());
  EXPECT_TRUE(m_dlg.GetDlgItem(IDC_PATH)->IsWindowVisible());
}

TEST_F(LayoutTest, TabVisitsTheFiveTabStopsInTemplateOrder) {
  ASSERT_NE(CWnd::GetFocus(), nullptr);
  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), IDC_SELECT_FILE);
  std::vector<int> visited;
  for (int i = 0; i < 5; ++i) {
    PressKey(Qt::Key_Tab);
    visited.push_back(CWnd::GetFocus() == nullptr ? 0 : CWnd::GetFocus()->GetDlgCtrlID());
  }
  EXPECT_EQ(visited, (std::vector<int>{IDC_DUMP, IDC_PREV, IDC_NEXT, ID_HELP_FINDER, IDC_SELECT_FILE}));
  PressKey(Qt::Key_Backtab);
  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), ID_HELP_FINDER);
}

TEST_F(LayoutTest, AButtonsAccessibleNameIsItsTextAndTheTemplateNamesTheRest) {
  EXPECT_EQ(Utf8(m_dlg.GetDlgItem(IDC_SELECT_FILE)->GetSafeHwnd()->accessibleName()), "ﾌｧｲﾙを選択");
  EXPECT_EQ(Utf8(m_dlg.GetDlgItem(IDC_PREV)->GetSafeHwnd()->accessibleName()), "Previous page");
  EXPECT_EQ(Utf8(m_dlg.GetDlgItem(IDC_ADDRESS)->GetSafeHwnd()->accessibleName()), "Address");
}

TEST_F(LayoutTest, RowLabelsAreSunkenAndLevelWithTheListsRows) {
  CListBox list;
  ASSERT_TRUE(list.SubclassDlgItem(IDC_DUMP, &m_dlg));
  for (int i = 0; i < 40; ++i) {
    list.AddString("00");
  }
  list.SetColumnWidth(20);
  QApplication::processEvents();
  auto* pView = list.GetSafeHwnd()->findChild<QListView*>();
  if (pView == nullptr) {
    pView = qobject_cast<QListView*>(list.GetSafeHwnd());
  }
  ASSERT_NE(pView, nullptr);

  std::vector<QLabel*> rowLabels;
  for (QWidget* pControl : Controls(m_pDialog)) {
    // SS_SUNKEN shares its bit with list styles: only labels count.
    auto* pLabel = qobject_cast<QLabel*>(pControl);
    if (pLabel != nullptr && (qtport::WindowStyle(pControl) & SS_SUNKEN) != 0 &&
        (qtport::WindowStyle(pControl) & SS_TYPEMASK) != SS_ICON) {
      rowLabels.push_back(pLabel);
    }
  }
  ASSERT_EQ(rowLabels.size(), 16U);
  int nOffset = 0;
  for (int k = 0; k < 16; ++k) {
    ASSERT_NE(rowLabels[k], nullptr);
    EXPECT_EQ(rowLabels[k]->frameShadow(), QFrame::Sunken);
    const QRect item = pView->visualRect(pView->model()->index(k, 0));
    const int nItemCentre = pView->viewport()->mapTo(m_pDialog, item.center()).y();
    const int nLabelCentre = rowLabels[k]->geometry().center().y();
    if (k == 0) {
      nOffset = nLabelCentre - nItemCentre;
      EXPECT_LE(std::abs(nOffset), 3) << "row label 00 stands beside the first row";
    } else {
      EXPECT_EQ(nLabelCentre - nItemCentre, nOffset) << "row " << k << " drifts from its label";
    }
  }
  // The seventeenth item starts the second column, beside label 00 again.
  const QRect next = pView->visualRect(pView->model()->index(16, 0));
  EXPECT_EQ(next.top(), pView->visualRect(pView->model()->index(0, 0)).top());
}

}  // namespace

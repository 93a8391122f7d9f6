#include "framework/Dialog.h"

#include "framework/WinApp.h"
#include "framework/qt/DialogUnits.h"
#include "framework/qt/DialogWidget.h"
#include "framework/qt/EditWidget.h"
#include "framework/qt/ListBoxView.h"
#include "framework/qt/Modal.h"
#include "framework/qt/Modeless.h"
#include "framework/qt/ProgressBar.h"
#include "framework/qt/StaticLabel.h"
#include "framework/qt/Text.h"
#include "framework/qt/Window.h"
#include "framework/qt/WindowPlacement.h"

#include <QApplication>
#include <QPushButton>

#include <cstring>
#include <optional>

namespace {

QWidget* CreateButton(const AFX_DLGITEM& item, QWidget* pParent) {
  auto* pButton = new QPushButton(qtport::ToQString(item.lpszText, item.nCodePage), pParent);
  qtport::RecordDlgItem(pButton, item);
  // The dialog decides what Enter does; a button never becomes the default by taking the focus.
  pButton->setAutoDefault(false);
  pButton->setDefault((item.dwStyle & 0xF) == BS_DEFPUSHBUTTON);
  QObject::connect(pButton, &QPushButton::clicked, pButton,
                   [pButton] { qtport::NotifyParent(pButton, BN_CLICKED); });
  return pButton;
}

bool IsTextLabel(const AFX_DLGITEM& item) {
  return std::strcmp(item.lpszClass, "Static") == 0 && (item.dwStyle & SS_TYPEMASK) != SS_ICON;
}

QWidget* CreateControl(const AFX_DLGITEM& item, QWidget* pParent) {
  const char* pszClass = item.lpszClass;
  if (std::strcmp(pszClass, "Button") == 0) {
    return CreateButton(item, pParent);
  }
  if (std::strcmp(pszClass, "Static") == 0) {
    return qtport::CreateStatic(item, pParent);
  }
  if (std::strcmp(pszClass, "Edit") == 0) {
    return qtport::CreateEdit(item, pParent);
  }
  if (std::strcmp(pszClass, "ListBox") == 0) {
    return qtport::CreateListBox(item, pParent);
  }
  if (std::strcmp(pszClass, "msctls_progress32") == 0) {
    return qtport::CreateProgress(item, pParent);
  }
  ASSERT(!"unknown control class");
  auto* pWidget = new QWidget(pParent);
  qtport::RecordDlgItem(pWidget, item);
  return pWidget;
}

// Tab stops take the focus from the keyboard; edit boxes and buttons without one still from a click.
Qt::FocusPolicy FocusPolicyFor(const AFX_DLGITEM& item) {
  if ((item.dwStyle & WS_TABSTOP) != 0) {
    return Qt::StrongFocus;
  }
  const bool bClickable = std::strcmp(item.lpszClass, "Edit") == 0 ||
                          std::strcmp(item.lpszClass, "Button") == 0 ||
                          std::strcmp(item.lpszClass, "ListBox") == 0;
  return bClickable ? Qt::ClickFocus : Qt::NoFocus;
}

// What a screen reader calls the control: the template's name, else a button's text without its
// mnemonic marks.
QString AccessibleNameFor(const AFX_DLGITEM& item) {
  if (item.lpszAccessibleName != nullptr) {
    return QString::fromUtf8(item.lpszAccessibleName);
  }
  if (std::strcmp(item.lpszClass, "Button") == 0) {
    return qtport::ToQString(item.lpszText, item.nCodePage).remove(QLatin1Char('&'));
  }
  return {};
}

// What every control takes from its template item, whatever its kind; the creators above set only
// what belongs to their kind.
void ApplyItem(QWidget* pControl, const AFX_DLGITEM& item, const qtport::BaseUnits& units) {
  pControl->setGeometry(qtport::MapDialogRect(units, item.x, item.y, item.cx, item.cy));
  pControl->setFocusPolicy(FocusPolicyFor(item));
  if (const QString strName = AccessibleNameFor(item); !strName.isEmpty()) {
    // A text label is read by the text it shows, which the program may change; the template's
    // name says what that text is.
    if (IsTextLabel(item)) {
      pControl->setAccessibleDescription(strName);
    } else {
      pControl->setAccessibleName(strName);
    }
  }
  if ((item.dwStyle & WS_DISABLED) != 0) {
    pControl->setEnabled(false);
  }
  // Hidden explicitly, so that showing the dialog does not show it.
  pControl->setVisible((item.dwStyle & WS_VISIBLE) != 0);
}

void FocusFirstTabStop(QWidget* pDialog) {
  for (QWidget* pChild : pDialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if ((qtport::WindowStyle(pChild) & WS_TABSTOP) != 0 && !pChild->isHidden() && pChild->isEnabled()) {
      pChild->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  // clang-format off
  OnCommand(IDOK, &CDialog::OnOK),
  OnCommand(IDCANCEL, &CDialog::OnCancel),
  // clang-format on
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  if (m_hWnd != nullptr) {
    DestroyWindow();
  }
}

BOOL CDialog::CreateFromTemplate(HWND hWndOwner) {
  const AFX_DLGTEMPLATE* pTemplate = AfxFindDialogTemplate(m_nIDTemplate);
  ASSERT(pTemplate != nullptr);
  if (pTemplate == nullptr || m_hWnd != nullptr) {
    return FALSE;
  }
  const QFont font = qtport::DialogFont(*pTemplate);
  std::optional<qtport::WindowFontScope> fontScope(std::in_place, font);
  auto* pDialog = new qtport::DialogWidget(hWndOwner);
  pDialog->setFont(font);
  const qtport::BaseUnits units = qtport::GetDialogBaseUnits(font);
  pDialog->setWindowTitle(qtport::ToQString(pTemplate->lpszCaption == nullptr ? "" : pTemplate->lpszCaption));
  pDialog->setFixedSize(
      qtport::MapDialogRect(units, pTemplate->x, pTemplate->y, pTemplate->cx, pTemplate->cy).size());
  qtport::WindowRecord& record = qtport::Record(pDialog);
  record.kind = qtport::WindowKind::Dialog;
  record.dwStyle = pTemplate->dwStyle;
  record.dwExStyle = pTemplate->dwExStyle;
  Attach(pDialog);

  QWidget* pPreviousTabStop = nullptr;
  for (const AFX_DLGITEM& item : pTemplate->items) {
    QWidget* pControl = CreateControl(item, pDialog);
    ApplyItem(pControl, item, units);
    if ((item.dwStyle & WS_TABSTOP) != 0) {
      if (pPreviousTabStop != nullptr) {
        QWidget::setTabOrder(pPreviousTabStop, pControl);
      }
      pPreviousTabStop = pControl;
    }
  }
  fontScope.reset();
  qtport::PlaceWindow(pDialog, hWndOwner);
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  QWidget* pOwner = qtport::ModalOwnerWindow(m_pParentWnd, AfxGetMainWnd(), this);
  m_nResult = -1;
  if (!CreateFromTemplate(pOwner)) {
    return -1;
  }
  {
    qtport::ModalRun run(*qtport::ControlWidget<qtport::DialogWidget>(m_hWnd), pOwner);
    if (InitAndShow()) {
      run.Exec();
    }
  }
  DestroyWindow();
  return m_nResult;
}

void CDialog::EndDialog(int nResult) {
  ASSERT(nResult != -1);
  m_nResult = nResult;
  if (m_hWnd != nullptr) {
    // A modal run returns; a modeless dialog hides.
    qtport::ControlWidget<qtport::DialogWidget>(m_hWnd)->done(nResult);
  }
}

BOOL CDialog::OnCmdMsg(UINT nID, UINT nCode) {
  if (CWnd::OnCmdMsg(nID, nCode)) {
    return TRUE;
  }
  // The commands a dialog does not handle go on to the application, as the help button's does.
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr && pApp->OnCmdMsg(nID, nCode) ? TRUE : FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_hWnd == nullptr) {
    return 0;
  }
  switch (message) {
    case WM_PAINT:
      qtport::ControlWidget<qtport::DialogWidget>(m_hWnd)->DefaultPaint();
      return 0;
    case WM_CLOSE:
      // Closing a dialog cancels it; only EndDialog ends it.
      SendMessage(WM_COMMAND, IDCANCEL);
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) {
    return;
  }
  EndDialog(IDOK);
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

BOOL CDialog::InitAndShow() {
  auto* pDialog = static_cast<qtport::DialogWidget*>(m_hWnd);
  const LRESULT bFocus =
      qtport::CallGuarded(pDialog, [this] { return static_cast<LRESULT>(OnInitDialog()); });
  // OnInitDialog may have ended the dialog already; then it is never shown.
  if (m_hWnd != pDialog || m_nResult != -1) {
    return FALSE;
  }
  pDialog->show();
  if (bFocus) {
    FocusFirstTabStop(pDialog);
  }
  return TRUE;
}

BOOL qtport::ShowModeless(CDialog& dlg) {
  dlg.m_nResult = -1;
  if (!dlg.CreateFromTemplate(dlg.m_pParentWnd != nullptr ? dlg.m_pParentWnd->m_hWnd : nullptr)) {
    return FALSE;
  }
  dlg.InitAndShow();
  return TRUE;
}

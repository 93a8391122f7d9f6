/*
 * Builds a dialog from a template as a Qt window with child widgets, and turns Qt's events into
 * window messages for the bound CDialog. DoModal and Create both go through CreateFromTemplate and
 * then InitAndShow, which runs OnInitDialog before anything is shown. Buttons, Enter, Escape and
 * the close box send messages instead of closing the widget; OnOK and OnCancel answer with
 * EndDialog, which stores m_nResult and closes the widget through EndModal. DoModal then destroys
 * the window and returns that result, while a dialog made by Create keeps its window after it has
 * ended.
 */
#include "framework/Dialog.h"

#include "framework/QtDialog.h"
#include "framework/QtIcon.h"
#include "framework/QtText.h"
#include "framework/QtWindow.h"
#include "framework/WinApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

#include <algorithm>
#include <cstring>

namespace {

CWnd* BoundWindow(QWidget* pWidget) {
  return CWnd::FromHandle(pWidget);
}

QWidget* CreateButton(const AFX_DLGITEM& item, QWidget* pParent) {
  auto* pButton = new QPushButton(AfxToQString(item.lpszText, item.nCodePage), pParent);
  // The dialog decides what Enter does; a button never becomes the default by taking the focus.
  pButton->setAutoDefault(false);
  // The low four bits of the style are a button type, compared as a number and not tested as
  // flags.
  pButton->setDefault((item.dwStyle & 0xF) == BS_DEFPUSHBUTTON);
  // Drops the mnemonic mark, so "&Open" is announced as "Open"; text() returns a copy, and the
  // button keeps its '&'.
  pButton->setAccessibleName(pButton->text().remove(QLatin1Char('&')));
  QObject::connect(pButton, &QPushButton::clicked, pButton,
                   [pButton] { AfxNotifyParent(pButton, BN_CLICKED); });
  return pButton;
}

// A text label that shows its whole text. The dialog font's stand-in is wider than the face the
// templates were laid out for (its digits especially), so a text that would be cut off at the
// label's edge is drawn narrower instead.
class CStaticLabel final : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent* pEvent) override {
    const QRect rcText = contentsRect();
    // Takes the larger of two measures, because slanted or overhanging glyphs can reach past the
    // advance width.
    const int cxText =
        std::max(fontMetrics().horizontalAdvance(text()), fontMetrics().boundingRect(text()).width());
    if (!pixmap().isNull() || cxText <= rcText.width() || rcText.width() <= 0) {
      QLabel::paintEvent(pEvent);
      return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    painter.translate(rcText.topLeft());
    // Only the width shrinks: a text 120 wide in a label 90 wide is scaled by 0.75, and the
    // 120-wide rectangle drawn below then covers exactly 90.
    painter.scale(static_cast<double>(rcText.width()) / cxText, 1.0);
    style()->drawItemText(&painter, QRect(0, 0, cxText, rcText.height()), static_cast<int>(alignment()),
                          palette(), isEnabled(), text(), foregroundRole());
  }
};

QWidget* CreateStatic(const AFX_DLGITEM& item, QWidget* pParent) {
  auto* pLabel = new CStaticLabel(pParent);
  pLabel->setTextFormat(Qt::PlainText);
  pLabel->setContentsMargins(0, 0, 0, 0);
  // A framed label would otherwise indent its text by half an 'x'.
  pLabel->setIndent(0);
  if ((item.dwStyle & SS_TYPEMASK) == SS_ICON) {
    pLabel->setAlignment(Qt::AlignCenter);
    // Without an application object or a matching icon the label stays empty.
    if (CWinApp* pApp = AfxGetApp()) {
      if (HICON hIcon = pApp->LoadIcon(item.nIconID)) {
        pLabel->setPixmap(hIcon->pixmap);
      }
    }
  } else {
    // A label never interprets '&': its text, a path for one, is shown as it is.
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pLabel->setText(AfxToQString(item.lpszText, item.nCodePage));
  }
  if ((item.dwStyle & SS_SUNKEN) != 0) {
    pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pLabel->setLineWidth(1);
  } else if ((item.dwStyle & WS_BORDER) != 0) {
    pLabel->setFrameStyle(QFrame::Box | QFrame::Plain);
    pLabel->setLineWidth(1);
  }
  return pLabel;
}

QWidget* CreateControl(const AFX_DLGITEM& item, QWidget* pParent) {
  const char* pszClass = item.lpszClass;
  if (std::strcmp(pszClass, "Button") == 0) {
    return CreateButton(item, pParent);
  }
  if (std::strcmp(pszClass, "Static") == 0) {
    return CreateStatic(item, pParent);
  }
  if (std::strcmp(pszClass, "Edit") == 0) {
    return AfxCreateEdit(item, pParent);
  }
  if (std::strcmp(pszClass, "ListBox") == 0) {
    return AfxCreateListBox(item, pParent);
  }
  if (std::strcmp(pszClass, "msctls_progress32") == 0) {
    return AfxCreateProgress(item, pParent);
  }
  ASSERT(!"unknown control class");
  return new QWidget(pParent);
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

// Centres over the owner's top-level window if the owner is visible, else on the owner's screen,
// or on the primary screen when there is no owner. With no screen at all the dialog stays where it
// is.
void CentreWindow(QWidget* pDialog, QWidget* pOwner) {
  QRect area;
  if (pOwner != nullptr && pOwner->isVisible()) {
    area = pOwner->window()->frameGeometry();
  } else if (QScreen* pScreen = pOwner != nullptr ? pOwner->screen() : QGuiApplication::primaryScreen()) {
    area = pScreen->availableGeometry();
  } else {
    return;
  }
  const QSize frame = pDialog->frameGeometry().size();
  // QRect::center() counts from pixel 0, hence the - 1: an area 101 wide has its centre at 50, and
  // a frame 51 wide moves to 50 - 25 = 25, leaving 25 pixels on both sides.
  pDialog->move(area.center() - QPoint((frame.width() - 1) / 2, (frame.height() - 1) / 2));
}

// Children come in creation order, which is template order. If none qualifies, the focus is left
// alone.
void FocusFirstTabStop(QWidget* pDialog) {
  for (QWidget* pChild : pDialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if ((AfxGetWindowStyle(pChild) & WS_TABSTOP) != 0 && !pChild->isHidden() && pChild->isEnabled()) {
      pChild->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

}  // namespace

AfxDialogWidget::AfxDialogWidget(QWidget* pOwner)
    : QDialog(pOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setSizeGripEnabled(false);
  // Alt+Space opens the system menu whichever control has the focus.
  auto* pShortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
  QObject::connect(pShortcut, &QShortcut::activated, this, [this] {
    AfxCallGuarded([this] {
      AfxTrackSystemMenu(BoundWindow(this), mapToGlobal(QPoint(0, 0)));
      return LRESULT{0};
    });
  });
}

// The flag tells InitAndShow that the dialog ended during OnInitDialog. QDialog::done is called
// directly because accept and reject are overridden here to send commands.
void AfxDialogWidget::EndModal(int nResult) {
  m_bEnded = true;
  QDialog::done(nResult);
}

// Draws with the event that paintEvent keeps while it sends WM_PAINT; with none kept, it does
// nothing.
void AfxDialogWidget::DefaultPaint() {
  if (m_pPaintEvent != nullptr) {
    QDialog::paintEvent(m_pPaintEvent);
  }
}

// Qt's own accept and reject become commands, so a handler can refuse to close the dialog.
void AfxDialogWidget::accept() {
  SendCommand(IDOK);
}

void AfxDialogWidget::reject() {
  SendCommand(IDCANCEL);
}

void AfxDialogWidget::SendCommand(int nID) {
  BoundWindow(this)->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(nID), BN_CLICKED));
}

void AfxDialogWidget::keyPressEvent(QKeyEvent* pEvent) {
  // Enter on the keypad carries KeypadModifier; without this mask it would not count as
  // unmodified.
  const Qt::KeyboardModifiers modifiers = pEvent->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier && pEvent->key() == Qt::Key_Escape) {
    SendCommand(IDCANCEL);
    return;
  }
  if (modifiers == Qt::NoModifier && (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter)) {
    // Enter presses the focused push button; anywhere else it is the dialog's OK.
    auto* pButton = qobject_cast<QPushButton*>(focusWidget());
    if (pButton != nullptr && pButton->window() == this && pButton->isEnabled()) {
      pButton->click();
    } else {
      SendCommand(IDOK);
    }
    return;
  }
  // Skips QDialog's version, which has its own handling of Enter and Escape.
  QWidget::keyPressEvent(pEvent);
}

void AfxDialogWidget::closeEvent(QCloseEvent* pEvent) {
  // The close box is the system menu's Close; the dialog ends only if its handler says so.
  pEvent->ignore();
  BoundWindow(this)->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void AfxDialogWidget::paintEvent(QPaintEvent* pEvent) {
  // Saved and put back, so a paint nested inside the handler does not lose the outer event.
  QPaintEvent* pPrevious = m_pPaintEvent;
  m_pPaintEvent = pEvent;
  BoundWindow(this)->SendMessage(WM_PAINT);
  m_pPaintEvent = pPrevious;
}

void AfxDialogWidget::contextMenuEvent(QContextMenuEvent* pEvent) {
  // Only the background: the dialog itself or a label on it, as labels take no mouse input.
  QWidget* pChild = childAt(pEvent->pos());
  if (pChild != nullptr && qobject_cast<QLabel*>(pChild) == nullptr) {
    pEvent->ignore();
    return;
  }
  const QPoint globalPos = pEvent->globalPos();
  AfxCallGuarded([this, globalPos] {
    AfxTrackSystemMenu(BoundWindow(this), globalPos);
    return LRESULT{0};
  });
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
OnCommand(IDOK, &CDialog::OnOK), OnCommand(IDCANCEL, &CDialog::OnCancel),
    END_MESSAGE_MAP()

        CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// Covers a dialog from Create whose window is still there; DoModal has destroyed its own by the
// time it returns. The derived part of the object is already gone here, so virtual calls made
// during the teardown stop at CDialog.
CDialog::~CDialog() {
  if (m_hWnd != nullptr) {
    DestroyWindow();
  }
}

// Creates the window and its controls but shows nothing. It fails if this object already has a
// window.
BOOL CDialog::CreateFromTemplate(CWnd* pOwner) {
  const AFX_DLGTEMPLATE* pTemplate = AfxFindDialogTemplate(m_nIDTemplate);
  ASSERT(pTemplate != nullptr);
  if (pTemplate == nullptr || m_hWnd != nullptr) {
    return FALSE;
  }
  auto* pDialog = new AfxDialogWidget(pOwner == nullptr ? nullptr : pOwner->m_hWnd);
  const QFont font = AfxDialogFont(*pTemplate);
  pDialog->setFont(font);
  const AfxBaseUnits units = AfxGetDialogBaseUnits(font);
  pDialog->setWindowTitle(AfxToQString(pTemplate->lpszCaption == nullptr ? "" : pTemplate->lpszCaption));
  // Only the size is taken from the template; the position comes from CentreWindow.
  pDialog->setFixedSize(
      AfxMapDialogRect(units, pTemplate->x, pTemplate->y, pTemplate->cx, pTemplate->cy).size());
  AfxRecordWindowStyle(pDialog, pTemplate->dwStyle);
  // From here m_hWnd is this widget, which DoModal and InitAndShow cast back to AfxDialogWidget.
  Attach(pDialog);

  QWidget* pPreviousTabStop = nullptr;
  for (const AFX_DLGITEM& item : pTemplate->items) {
    QWidget* pControl = CreateControl(item, pDialog);
    pControl->setGeometry(AfxMapDialogRect(units, item.x, item.y, item.cx, item.cy));
    AfxRecordDlgItem(pControl, item);
    pControl->setFocusPolicy(FocusPolicyFor(item));
    if (item.lpszAccessibleName != nullptr) {
      pControl->setAccessibleName(QString::fromUtf8(item.lpszAccessibleName));
    }
    if ((item.dwStyle & WS_DISABLED) != 0) {
      pControl->setEnabled(false);
    }
    // Hidden explicitly, so that showing the dialog does not show it.
    pControl->setVisible((item.dwStyle & WS_VISIBLE) != 0);
    if ((item.dwStyle & WS_TABSTOP) != 0) {
      // Links each tab stop to the one before it: stops A, B and C give A to B, then B to C,
      // passing over controls without WS_TABSTOP.
      if (pPreviousTabStop != nullptr) {
        QWidget::setTabOrder(pPreviousTabStop, pControl);
      }
      pPreviousTabStop = pControl;
    }
  }
  CentreWindow(pDialog, pOwner == nullptr ? nullptr : pOwner->m_hWnd);
  return TRUE;
}

// Runs the dialog and returns the value given to EndDialog, or -1 if the window could not be
// created or nothing called EndDialog. Without a parent, the main window becomes the owner, unless
// it is this dialog or has no window.
INT_PTR CDialog::DoModal() {
  CWnd* pOwner = m_pParentWnd;
  if (pOwner == nullptr) {
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd != this && pApp->m_pMainWnd != nullptr &&
        pApp->m_pMainWnd->m_hWnd != nullptr) {
      pOwner = pApp->m_pMainWnd;
    }
  }
  m_nResult = -1;
  if (!CreateFromTemplate(pOwner)) {
    return -1;
  }
  auto* pDialog = static_cast<AfxDialogWidget*>(m_hWnd);
  pDialog->setWindowModality(Qt::ApplicationModal);
  {
    // The block ends before DestroyWindow, so the owner is enabled and has its focus back by the
    // time the dialog's window goes away.
    const AfxModalOwner owner(pOwner == nullptr ? nullptr : pOwner->m_hWnd, pDialog);
    // If OnInitDialog already ended the dialog, exec is skipped, as its loop would wait for an end
    // that has passed.
    if (InitAndShow(pOwner)) {
      pDialog->exec();
    }
  }
  DestroyWindow();
  return m_nResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_nIDTemplate = nIDTemplate;
  m_pParentWnd = pParentWnd;
  m_nResult = -1;
  if (!CreateFromTemplate(pParentWnd)) {
    return FALSE;
  }
  InitAndShow(pParentWnd);
  // TRUE says that the window was created, even when OnInitDialog ended the dialog before it was
  // shown.
  return TRUE;
}

void CDialog::EndDialog(int nResult) {
  // Stored here because DoModal ignores what exec returns. Without a window the cast gives null,
  // and only the result is recorded.
  m_nResult = nResult;
  if (auto* pDialog = dynamic_cast<AfxDialogWidget*>(m_hWnd)) {
    pDialog->EndModal(nResult);
  }
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

// FALSE moves data to the controls, as OnInitDialog does; TRUE reads it back, as OnOK does.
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

BOOL CDialog::InitAndShow(CWnd* pOwner) {
  auto* pDialog = static_cast<AfxDialogWidget*>(m_hWnd);
  const LRESULT bFocus = AfxCallGuarded([this] { return static_cast<LRESULT>(OnInitDialog()); });
  // OnInitDialog may have ended the dialog already; then it is never shown.
  if (m_hWnd != pDialog || pDialog->IsEnded()) {
    return FALSE;
  }
  pDialog->show();
  // Once shown its frame is known, and the frame is what is centred.
  CentreWindow(pDialog, pOwner == nullptr ? nullptr : pOwner->m_hWnd);
  // OnInitDialog returns FALSE when it has set the focus itself, and that choice is then kept.
  if (bFocus) {
    FocusFirstTabStop(pDialog);
  }
  return TRUE;
}

AfxModalOwner::AfxModalOwner(QWidget* pOwner, QWidget* pDialog) {
  QWidget* pWindow = pOwner == nullptr ? nullptr : pOwner->window();
  // An owner that is already disabled, by an outer modal dialog for one, is not recorded, so the
  // destructor will not enable it too early.
  if (pWindow == nullptr || !pWindow->isEnabled()) {
    return;
  }
  m_pWindow = pWindow;
  // Read before disabling, which takes the focus away from the widget.
  m_pFocus = pWindow->focusWidget();
  pWindow->setEnabled(false);
  // The dialog is a Qt child of the owner, and disabling a parent reaches its children. Controls
  // that the template disabled explicitly stay disabled.
  pDialog->setEnabled(true);
}

AfxModalOwner::~AfxModalOwner() {
  if (m_pWindow == nullptr) {
    return;
  }
  // Enabled first, since a widget in a disabled window cannot take the focus.
  m_pWindow->setEnabled(true);
  if (m_pFocus != nullptr) {
    m_pFocus->setFocus(Qt::ActiveWindowFocusReason);
  }
}

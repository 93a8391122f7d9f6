#include "framework/qt/EditWidget.h"

#include "framework/qt/EditAccessible.h"
#include "framework/qt/EditPanelStyle.h"
#include "framework/qt/Text.h"
#include "framework/qt/Window.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QPainter>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace qtport {

namespace {

// QLineEdit's own inner margin on each side of its line.
constexpr int kLineEditMargin = 2;

}  // namespace

EditWidget::EditWidget(DWORD dwStyle, DWORD dwExStyle, QWidget* pParent)
    : QLineEdit(pParent), m_bAutoScroll((dwStyle & ES_AUTOHSCROLL) != 0) {
  EditAccessible::Install();
  setStyle(EditPanelStyle::Instance());
  // A style of the box's own, which draws as the application's does: a new application style then
  // reaches the box as it reaches every other widget (polished by it, told, drawn again), which the
  // toolkit does only for widgets that have not been given a style.
  setAttribute(Qt::WA_SetStyle, false);
  setFrame((dwStyle & WS_BORDER) != 0 || (dwExStyle & WS_EX_CLIENTEDGE) != 0);
  setReadOnly((dwStyle & ES_READONLY) != 0);
  const bool bRight = (dwStyle & ES_RIGHT) != 0 || (dwExStyle & WS_EX_RIGHT) != 0;
  setAlignment((bRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  connect(this, &QLineEdit::textChanged, this, &EditWidget::UpdateLine);
}

void EditWidget::SetSel(int nStart, int nEnd) {
  const int nLength = static_cast<int>(text().size());
  if (nStart < 0) {
    deselect();
    return;
  }
  nStart = std::min(nStart, nLength);
  nEnd = (nEnd < 0 || nEnd > nLength) ? nLength : nEnd;
  // setSelection leaves the caret at its second end.
  setSelection(nStart, nEnd - nStart);
}

void EditWidget::ReplaceSel(const QString& newText, bool bCanUndo) {
  if (bCanUndo) {
    insert(newText);
    return;
  }
  const QString old = text();
  const int nStart = hasSelectedText() ? selectionStart() : cursorPosition();
  const int nEnd = hasSelectedText() ? selectionEnd() : nStart;
  // setText, not insert: the replacement is not an undo step.
  setText(old.left(nStart) + newText + old.mid(nEnd));
  setCursorPosition(nStart + static_cast<int>(newText.size()));
}

// A box that does not scroll shows its text from the first character wherever the caret is, where
// QLineEdit would scroll the caret into view. QLineEdit keeps drawing the box itself (the input
// method's composition, the selection, the caret), relying on this of QLineEdit::paintEvent, as of
// Qt 6.4.2: it scrolls only when the text, with any composition, is wider than its line, which is
// the contents rectangle less the text margins and a fixed inner margin on each side, and it clips
// its text to the contents less the margins. A negative right margin as wide as the text's overhang
// makes the line long enough, so the text starts at the first character; the text then runs on under
// the right frame, which is drawn again over it. The mouse maps to characters by the same line, so
// clicks land where the characters are.
void EditWidget::UpdateLine() {
  if (m_bAutoScroll) {
    return;
  }
  QString shown = displayText();
  shown.insert(std::clamp(cursorPosition(), 0, static_cast<int>(shown.size())), m_strPreedit);
  for (QChar& ch : shown) {
    // Measured as QLineEdit draws them: control characters as spaces.
    if ((ch.unicode() < 0x20 && ch.unicode() != 0x09) || ch == QChar::LineSeparator ||
        ch == QChar::ParagraphSeparator) {
      ch = QLatin1Char(' ');
    }
  }
  // One pixel of the caret's and one for rounding beyond the text's own width.
  const int cxText = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(shown))) + 2;
  const int cxOver = std::max(0, cxText - (ContentsRect().width() - 2 * kLineEditMargin));
  if (textMargins() != QMargins(0, 0, -cxOver, 0)) {
    setTextMargins(0, 0, -cxOver, 0);
  }
}

QRect EditWidget::CharacterRect(int nOffset) const {
  const QString shown = displayText();
  if (nOffset < 0 || nOffset >= shown.size()) {
    return {};
  }
  // The line starts at the contents' left, past the margins, as UpdateLine lays it out; the caret's
  // rectangle gives the line's height and how far the box has scrolled it.
  const QFontMetricsF metrics(font());
  const QRect caret = cursorRect();
  const qreal xCaret = metrics.horizontalAdvance(shown.left(cursorPosition()));
  const qreal x = caret.left() - xCaret + metrics.horizontalAdvance(shown.left(nOffset));
  const qreal cx = metrics.horizontalAdvance(shown.mid(nOffset, 1));
  return {static_cast<int>(x), caret.top(), std::max(1, static_cast<int>(std::ceil(cx))), caret.height()};
}

QRect EditWidget::ContentsRect() const {
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
}

void EditWidget::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  const QRect contents = ContentsRect();
  if (textMargins().right() < 0 && contents.right() + 1 < width()) {
    QPainter painter(this);
    painter.setClipRect(QRect(contents.right() + 1, 0, width() - contents.right() - 1, height()));
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
  }
}

void EditWidget::inputMethodEvent(QInputMethodEvent* event) {
  QLineEdit::inputMethodEvent(event);
  m_strPreedit = isReadOnly() ? QString() : event->preeditString();
  UpdateLine();
}

void EditWidget::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  UpdateLine();
}

void EditWidget::changeEvent(QEvent* event) {
  // A new application style polishes the box as it does every widget drawn in it.
  if (event->type() == QEvent::StyleChange && testAttribute(Qt::WA_WState_Polished)) {
    style()->polish(this);
  }
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    UpdateLine();
  }
}

QWidget* CreateEdit(const AFX_DLGITEM& item, QWidget* pParent) {
  auto* pEdit = new EditWidget(item.dwStyle, item.dwExStyle, pParent);
  RecordDlgItem(pEdit, item);
  if (item.lpszText != nullptr && *item.lpszText != '\0') {
    pEdit->setText(ToQString(CString(item.lpszText), item.nCodePage));
  }
  return pEdit;
}

}  // namespace qtport

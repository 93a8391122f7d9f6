#include "framework/qt/EditWidget.h"

#include "framework/qt/Text.h"
#include "framework/qt/Window.h"

#include <QPainter>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>

namespace qtport {

namespace {

// QLineEdit's own inner margin beside the text, which its caret placement by mouse assumes.
constexpr int kLineEditMargin = 2;

}  // namespace

EditWidget::EditWidget(DWORD dwStyle, DWORD dwExStyle, QWidget* pParent)
    : QLineEdit(pParent), m_bAutoScroll((dwStyle & ES_AUTOHSCROLL) != 0) {
  setFrame((dwStyle & WS_BORDER) != 0 || (dwExStyle & WS_EX_CLIENTEDGE) != 0);
  setReadOnly((dwStyle & ES_READONLY) != 0);
  const bool bRight = (dwStyle & ES_RIGHT) != 0 || (dwExStyle & WS_EX_RIGHT) != 0;
  setAlignment((bRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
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

void EditWidget::paintEvent(QPaintEvent* event) {
  if (m_bAutoScroll) {
    QLineEdit::paintEvent(event);
    return;
  }
  // A box that does not scroll shows its text from the first character wherever the caret is;
  // QLineEdit would scroll the caret into view. Mouse placement in the base class stays right, as
  // it measures from the unscrolled start when its own painting never runs.
  QPainter painter(this);
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

  const QRect contents =
      style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
  painter.setClipRect(contents);
  const QFontMetrics metrics = fontMetrics();
  QString shown = displayText();
  for (QChar& ch : shown) {
    // As QLineEdit does, so control characters draw as space rather than as boxes.
    if ((ch.unicode() < 0x20 && ch.unicode() != 0x09) || ch == QChar::LineSeparator ||
        ch == QChar::ParagraphSeparator) {
      ch = QLatin1Char(' ');
    }
  }
  QTextLayout layout(shown, font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    line.setPosition(QPointF(0, 0));
  }
  layout.endLayout();

  const QPalette::ColorGroup group =
      isEnabled() ? (hasFocus() ? QPalette::Active : QPalette::Inactive) : QPalette::Disabled;
  const QPointF topLeft(contents.x() + kLineEditMargin,
                        contents.y() + (contents.height() - metrics.height() + 1) / 2);
  QList<QTextLayout::FormatRange> selections;
  if (hasSelectedText()) {
    QTextLayout::FormatRange range;
    range.start = selectionStart();
    range.length = selectionLength();
    range.format.setBackground(palette().brush(group, QPalette::Highlight));
    range.format.setForeground(palette().brush(group, QPalette::HighlightedText));
    selections.append(range);
  }
  painter.setPen(palette().color(group, QPalette::Text));
  layout.draw(&painter, topLeft, selections, contents);
  if (hasFocus() && !isReadOnly()) {
    layout.drawCursor(&painter, topLeft, cursorPosition(), 1);
  }
}

QWidget* CreateEdit(const AFX_DLGITEM& item, QWidget* pParent) {
  auto* pEdit = new EditWidget(item.dwStyle, item.dwExStyle, pParent);
  if (item.lpszText != nullptr && *item.lpszText != '\0') {
    pEdit->setText(ToQString(CString(item.lpszText), item.nCodePage));
  }
  return pEdit;
}

}  // namespace qtport

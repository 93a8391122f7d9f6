#include "QtControls.h"

#include "QtListBox.h"
#include "QtText.h"
#include "QtWindow.h"

#include <QPainter>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>

namespace {

// QLineEdit's own inner margin beside the text, which its caret placement by mouse assumes.
constexpr int kLineEditMargin = 2;

void SetAccessibleName(QWidget* pWidget, const AFX_DLGITEM& item) {
  if (item.lpszAccessibleName != nullptr) {
    pWidget->setAccessibleName(QString::fromUtf8(item.lpszAccessibleName));
  }
}

}  // namespace

AfxEdit::AfxEdit(DWORD dwStyle, QWidget* pParent)
    : QLineEdit(pParent), m_bAutoScroll((dwStyle & ES_AUTOHSCROLL) != 0) {
  setFrame((dwStyle & WS_BORDER) != 0);
  setReadOnly((dwStyle & ES_READONLY) != 0);
  setFocusPolicy((dwStyle & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
  setAlignment(((dwStyle & ES_RIGHT) != 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void AfxEdit::SetSel(int nStart, int nEnd) {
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

void AfxEdit::ReplaceSel(const QString& newText, bool bCanUndo) {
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

void AfxEdit::paintEvent(QPaintEvent* event) {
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

AfxProgressBar::AfxProgressBar(QWidget* pParent) : QProgressBar(pParent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
  m_nsFrame = FrameNanoseconds();
  m_deferred.setSingleShot(true);
  connect(&m_deferred, &QTimer::timeout, this, [this] { Draw(false); });
}

int AfxProgressBar::SetPos(int nPos) {
  const int nPrevious = m_nPos;
  m_nPos = std::clamp(nPos, minimum(), maximum());
  if (m_nPos == value() && !m_deferred.isActive()) {
    return nPrevious;
  }
  const qint64 nsFrame = m_nsFrame;
  const qint64 nsSince = m_sinceDraw.isValid() ? m_sinceDraw.nsecsElapsed() : nsFrame;
  if (nsSince >= nsFrame) {
    m_deferred.stop();
    Draw(true);
  } else if (!m_deferred.isActive()) {
    m_deferred.start(static_cast<int>((nsFrame - nsSince + 999999) / 1000000));
  }
  return nPrevious;
}

void AfxProgressBar::paintEvent(QPaintEvent* event) {
  ++m_nPaints;
  QProgressBar::paintEvent(event);
}

void AfxProgressBar::Draw(bool bNow) {
  m_sinceDraw.start();
  // The screen, and so its frame rate, can change only between draws.
  m_nsFrame = FrameNanoseconds();
  const int nPaints = m_nPaints;
  // setValue repaints by itself only when the bar's length changes visibly.
  setValue(m_nPos);
  if (m_nPaints == nPaints) {
    if (bNow) {
      repaint();
    } else {
      update();
    }
  }
}

qint64 AfxProgressBar::FrameNanoseconds() const {
  const QScreen* pScreen = screen();
  const qreal hz = std::clamp(pScreen != nullptr ? pScreen->refreshRate() : 60.0, 24.0, 240.0);
  return static_cast<qint64>(1e9 / hz);
}

QWidget* AfxCreateListBox(const AFX_DLGITEM& item, QWidget* pParent) {
  auto* pList = new AfxListBox(item.dwStyle | (item.dwExStyle & WS_EX_CLIENTEDGE), pParent);
  SetAccessibleName(pList, item);
  return pList;
}

QWidget* AfxCreateEdit(const AFX_DLGITEM& item, QWidget* pParent) {
  DWORD dwStyle = item.dwStyle;
  if ((item.dwExStyle & WS_EX_RIGHT) != 0) {
    dwStyle |= ES_RIGHT;
  }
  if ((item.dwExStyle & WS_EX_CLIENTEDGE) != 0) {
    dwStyle |= WS_BORDER;
  }
  auto* pEdit = new AfxEdit(dwStyle, pParent);
  if (item.lpszText != nullptr && *item.lpszText != '\0') {
    pEdit->setText(AfxToQString(CString(item.lpszText), item.nCodePage));
  }
  SetAccessibleName(pEdit, item);
  return pEdit;
}

QWidget* AfxCreateProgress(const AFX_DLGITEM& item, QWidget* pParent) {
  auto* pBar = new AfxProgressBar(pParent);
  SetAccessibleName(pBar, item);
  return pBar;
}

#include "framework/qt/StaticLabel.h"

#include "framework/WinApp.h"
#include "framework/qt/Icon.h"
#include "framework/qt/Text.h"
#include "framework/qt/Window.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace qtport {

void StaticLabel::paintEvent(QPaintEvent* pEvent) {
  const QRect rcText = contentsRect();
  const int cxText =
      std::max(fontMetrics().horizontalAdvance(text()), fontMetrics().boundingRect(text()).width());
  if (!pixmap().isNull() || cxText <= rcText.width() || rcText.width() <= 0) {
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

QWidget* CreateStatic(const AFX_DLGITEM& item, QWidget* pParent) {
  auto* pLabel = new StaticLabel(pParent);
  RecordDlgItem(pLabel, item);
  pLabel->setTextFormat(Qt::PlainText);
  pLabel->setContentsMargins(0, 0, 0, 0);
  // A framed label would otherwise indent its text by half an 'x'.
  pLabel->setIndent(0);
  if ((item.dwStyle & SS_TYPEMASK) == SS_ICON) {
    pLabel->setAlignment(Qt::AlignCenter);
    if (CWinApp* pApp = AfxGetApp()) {
      if (HICON hIcon = pApp->LoadIcon(item.nIconID)) {
        pLabel->setPixmap(hIcon->pixmap);
      }
    }
  } else {
    // A label never interprets '&': its text, a path for one, is shown as it is.
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pLabel->setText(ToQString(item.lpszText, item.nCodePage));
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

}  // namespace qtport

#include "framework/PaintDC.h"
#include "framework/Wnd.h"
#include "framework/qt/Caption.h"
#include "framework/qt/Icon.h"
#include "framework/qt/PaintContext.h"

#include <QWidget>

int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    default:
      return 0;
  }
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) {
  if (m_hDC == nullptr || hIcon == nullptr || !m_hDC->painter.isActive()) return FALSE;
  m_hDC->painter.drawPixmap(x, y, hIcon->pixmap);
  return TRUE;
}

// Painting into a widget is only possible inside its paint event, which is where WM_PAINT is
// handled.
CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd) {
  QWidget* pWidget = pWnd != nullptr ? pWnd->m_hWnd : nullptr;
  m_hDC = new qtport::PaintContext{pWidget, {}};
  if (pWidget == nullptr || !m_hDC->painter.begin(pWidget)) return;
  // The window's own caption is no part of its client area, where painting starts and ends.
  if (const QRect client = qtport::Caption::ClientRect(pWidget); client.topLeft() != QPoint()) {
    m_hDC->painter.translate(client.topLeft());
    m_hDC->painter.setClipRect(QRect(QPoint(), client.size()));
  }
}

CPaintDC::~CPaintDC() {
  if (m_hDC->painter.isActive()) m_hDC->painter.end();
  delete m_hDC;
  m_hDC = nullptr;
}

#pragma once

// Private to the layer: icons and painting on the toolkit's side.

#include "framework/AfxTypes.h"

#include <QPainter>
#include <QPixmap>

class QWidget;

namespace qtport {

// What an HICON points at: an icon of the resources, loaded once and kept for the process.
struct IconData {
  UINT nID;
  QPixmap pixmap;
};

// What an HDC points at while a window paints.
struct PaintContext {
  QWidget* pWidget;
  QPainter painter;
};

// Fills the window's client area with its background, as the erase before drawing an icon does.
void EraseBackground(QWidget* pWidget, HDC hDC);

}  // namespace qtport

#pragma once

// Private to the layer: icons and painting on the toolkit's side.

#include "AfxTypes.h"

#include <QPainter>
#include <QPixmap>

class QWidget;

// What an HICON points at: an icon of the resources, loaded once and kept for the process.
struct AfxIconData {
  UINT nID;
  QPixmap pixmap;
};

// What an HDC points at while a window paints.
struct AfxPaintContext {
  QWidget* pWidget;
  QPainter painter;
};

// Fills the window's client area with its background, as the erase before drawing an icon does.
void AfxEraseBackground(QWidget* pWidget, HDC hDC);

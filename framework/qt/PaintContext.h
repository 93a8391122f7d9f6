#pragma once

// Private to the layer: what a paint context is on the toolkit's side.

#include <QPainter>

class QWidget;

namespace qtport {

// What an HDC points at while a window paints.
struct PaintContext {
  QWidget* pWidget;
  QPainter painter;
};

}  // namespace qtport

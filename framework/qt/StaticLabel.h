#pragma once

// Private to the layer: the static control's widget, a text label or an icon.

#include "framework/Resources.h"

#include <QLabel>

namespace qtport {

// A text label that shows its whole text. The dialog font's stand-in is wider than the face the
// templates were laid out for (its digits especially), so a text that would be cut off at the
// label's edge is drawn narrower instead.
class StaticLabel final : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent* pEvent) override;
};

// The static control's widget for a template item, created as a child of pParent with the item's
// style honoured and its record made. The dialog builder places it and applies what every control takes
// from its item.
[[nodiscard]] QWidget* CreateStatic(const AFX_DLGITEM& item, QWidget* pParent);

}  // namespace qtport

#pragma once

// Private to the layer: how a dialog's window presents itself to a screen reader.

#include <QAccessibleWidget>

namespace qtport {

// A dialog with no owner is the program's own window, not a box over another one: it reads as a
// frame. A screen reader also reads a dialog box's stray labels aloud as its message, which means
// walking every item of every list in it on each update. Controls the program keeps hidden (a
// template's button without WS_VISIBLE) are not among its children, so nothing reaches them.
class DialogAccessible final : public QAccessibleWidget {
public:
  explicit DialogAccessible(QWidget* pDialog);

  [[nodiscard]] int childCount() const override;
  [[nodiscard]] QAccessibleInterface* child(int nIndex) const override;
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* pChild) const override;

  // Makes every DialogWidget use this interface; idempotent.
  static void Install();

private:
  [[nodiscard]] QList<QWidget*> Children() const;
};

}  // namespace qtport

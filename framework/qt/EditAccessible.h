#pragma once

// Private to the layer: how an edit box whose text is Japanese presents itself to a screen reader.

#include <QAccessibleWidget>

class QLineEdit;

namespace qtport {

// A box that shows Shift-JIS text tells a screen reader that its text is Japanese, so the reader
// speaks it with a Japanese voice; the toolkit's own interface gives no language. Other boxes keep
// the toolkit's interface.
class EditAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit EditAccessible(QLineEdit* pEdit);

  // Makes every EditWidget of code page 932 use this interface; idempotent.
  static void Install();

  [[nodiscard]] QString text(QAccessible::Text t) const override;
  [[nodiscard]] QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  void selection(int nSelection, int* pStart, int* pEnd) const override;
  [[nodiscard]] int selectionCount() const override;
  void addSelection(int nStart, int nEnd) override;
  void removeSelection(int nSelection) override;
  void setSelection(int nSelection, int nStart, int nEnd) override;
  [[nodiscard]] int cursorPosition() const override;
  void setCursorPosition(int nPosition) override;
  [[nodiscard]] QString text(int nStart, int nEnd) const override;
  [[nodiscard]] int characterCount() const override;
  [[nodiscard]] QRect characterRect(int nOffset) const override;
  [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int nStart, int nEnd) override;
  [[nodiscard]] QString attributes(int nOffset, int* pStart, int* pEnd) const override;

private:
  [[nodiscard]] QLineEdit* Edit() const;
};

}  // namespace qtport

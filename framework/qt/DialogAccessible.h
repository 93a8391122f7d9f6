#pragma once

// Private to the layer: how a dialog's window presents itself to a screen reader.

#include <QAccessibleWidget>

#include <map>

namespace qtport {

// A dialog with no owner is the program's own window, not a box over another one: it reads as a
// frame. A screen reader also reads a dialog box's stray labels aloud as its message, which means
// walking every item of every list in it on each update. Controls the program keeps hidden (a
// template's button without WS_VISIBLE) are not among its children, so nothing reaches them.
//
// In a dialog box, labels that stand one under another at the same left edge are lines of one
// text, and read as one: a reader takes a dialog box's label of a word or two for the caption of a
// control and leaves it out of the box's message, so a one-word line of the box would go unheard.
// The text holds every line as it shows, each line where it is drawn.
class DialogAccessible final : public QAccessibleWidget {
public:
  explicit DialogAccessible(QWidget* pDialog);
  ~DialogAccessible() override;
  DialogAccessible(const DialogAccessible&) = delete;
  DialogAccessible& operator=(const DialogAccessible&) = delete;

  [[nodiscard]] int childCount() const override;
  [[nodiscard]] QAccessibleInterface* child(int nIndex) const override;
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* pChild) const override;

  // Makes every DialogWidget use this interface; idempotent.
  static void Install();

private:
  [[nodiscard]] QList<QAccessibleInterface*> Children() const;
  // The one interface of these lines, made when first asked for.
  [[nodiscard]] QAccessibleInterface* Lines(const QList<QWidget*>& lines) const;

  mutable std::map<QWidget*, QAccessible::Id> m_lines;  // first label -> registered interface
};

}  // namespace qtport

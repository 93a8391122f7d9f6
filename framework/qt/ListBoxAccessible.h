#pragma once

// Private to the layer: how a list box and its items present themselves to a screen reader.

#include <QAccessibleWidget>
#include <QPointer>

#include <unordered_map>
#include <vector>

class QAbstractItemView;

namespace qtport {

// A list box reads as a table of one column with an item a row, as toolkits present their lists.
// A screen reader finds a table's focused and selected cells through the table; in a plain list it
// looks for them, and counts the items, by asking each item in turn from the first, which takes
// seconds in a page of 5000 and falls behind the keys. Every item is a cell of the table at the
// child index of its row, reached through the table, by the focus and by its index; the items'
// interfaces are made when first asked for and kept until the rows change under them.
//
// The table counts no children, and its text is the items that show, a line for each line of them
// as drawn, each item where it is drawn: a reader's review of the window walks every child it is
// told of, asking each several questions (whether it shows, where, what it says), which for the
// hundreds of items of a full page took seconds; it reads a text line by line in a few questions a
// line. The table's text reads the items as they show, not their longer spoken names.
class ListBoxAccessible final : public QAccessibleWidget,
                                public QAccessibleTableInterface,
                                public QAccessibleTextInterface {
public:
  explicit ListBoxAccessible(QAbstractItemView* pView);
  ~ListBoxAccessible() override;
  ListBoxAccessible(const ListBoxAccessible&) = delete;
  ListBoxAccessible& operator=(const ListBoxAccessible&) = delete;

  // Makes every ListBoxView use this interface; idempotent.
  static void Install();

  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Table; }
  [[nodiscard]] int childCount() const override { return 0; }
  [[nodiscard]] QAccessibleInterface* child(int nIndex) const override;
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* pChild) const override;
  [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
  [[nodiscard]] QAccessibleInterface* focusChild() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  [[nodiscard]] QAccessibleInterface* caption() const override { return nullptr; }
  [[nodiscard]] QAccessibleInterface* summary() const override { return nullptr; }
  [[nodiscard]] QAccessibleInterface* cellAt(int nRow, int nColumn) const override;
  [[nodiscard]] int selectedCellCount() const override;
  [[nodiscard]] QList<QAccessibleInterface*> selectedCells() const override;
  [[nodiscard]] QString columnDescription(int /*nColumn*/) const override { return {}; }
  [[nodiscard]] QString rowDescription(int /*nRow*/) const override { return {}; }
  [[nodiscard]] int selectedColumnCount() const override { return 0; }
  [[nodiscard]] int selectedRowCount() const override;
  [[nodiscard]] int columnCount() const override { return 1; }
  [[nodiscard]] int rowCount() const override;
  [[nodiscard]] QList<int> selectedColumns() const override { return {}; }
  [[nodiscard]] QList<int> selectedRows() const override;
  [[nodiscard]] bool isColumnSelected(int /*nColumn*/) const override { return false; }
  [[nodiscard]] bool isRowSelected(int nRow) const override;
  // A screen reader's selection is the user's: it is notified as a click would be.
  bool selectRow(int nRow) override;
  bool selectColumn(int /*nColumn*/) override { return false; }
  bool unselectRow(int /*nRow*/) override { return false; }  // one item stays selected
  bool unselectColumn(int /*nColumn*/) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent* pEvent) override;

  using QAccessibleWidget::text;
  // Nothing in the text is selected, and it has no caret: the focus is on the items.
  void selection(int /*nSelection*/, int* pStart, int* pEnd) const override { *pStart = *pEnd = 0; }
  [[nodiscard]] int selectionCount() const override { return 0; }
  void addSelection(int /*nStart*/, int /*nEnd*/) override {}
  void removeSelection(int /*nSelection*/) override {}
  void setSelection(int /*nSelection*/, int /*nStart*/, int /*nEnd*/) override {}
  [[nodiscard]] int cursorPosition() const override { return 0; }
  void setCursorPosition(int /*nPosition*/) override {}
  [[nodiscard]] QString text(int nStart, int nEnd) const override;
  [[nodiscard]] int characterCount() const override;
  [[nodiscard]] QRect characterRect(int nOffset) const override;
  [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int /*nStart*/, int /*nEnd*/) override {}
  [[nodiscard]] QString attributes(int nOffset, int* pStart, int* pEnd) const override;

private:
  [[nodiscard]] QAbstractItemView* View() const;
  // The items that show, line by line as drawn, and the text that reads them.
  struct Shown {
    QString strText;
    std::vector<int> rows;     // in the text's order
    std::vector<int> offsets;  // where each row's text begins
  };
  [[nodiscard]] Shown ShownItems() const;
  void Forget();

  mutable std::unordered_map<int, QAccessible::Id> m_items;  // row -> registered interface
};

}  // namespace qtport

#pragma once

// Private to the layer: how a list box and its items present themselves to a screen reader.

#include <QAccessibleWidget>
#include <QPointer>

#include <unordered_map>

class QAbstractItemView;

namespace qtport {

// A list box reads as a table of one column with an item a row, as toolkits present their lists.
// A screen reader finds a table's focused and selected cells through the table; in a plain list it
// looks for them, and counts the items, by asking each item in turn from the first, which takes
// seconds in a page of 5000 and falls behind the keys. For the same reason the table's children
// end with the last item that shows: a reader's review of the window asks each child whether it
// shows, and the table has no way to tell it which do. Every item stays a cell of the table, at
// the child index of its row. The items' interfaces are made when first asked for and kept until
// the rows change under them.
class ListBoxAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
  explicit ListBoxAccessible(QAbstractItemView* pView);
  ~ListBoxAccessible() override;
  ListBoxAccessible(const ListBoxAccessible&) = delete;
  ListBoxAccessible& operator=(const ListBoxAccessible&) = delete;

  // Makes every ListBoxView use this interface; idempotent.
  static void Install();

  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Table; }
  [[nodiscard]] int childCount() const override;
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

private:
  [[nodiscard]] QAbstractItemView* View() const;
  // The row after the last item that shows in the view, or the row count when none can show.
  [[nodiscard]] int RowsToLastShown() const;
  void Forget();

  mutable std::unordered_map<int, QAccessible::Id> m_items;  // row -> registered interface
};

}  // namespace qtport

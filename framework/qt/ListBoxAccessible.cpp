/*
 * Presents a list view to assistive technology in two ways: as a table of one column whose cells
 * are the items, and as a text made of the items that show at the moment. An item's interface is
 * made by child when first asked for, registered with Qt and remembered by row in m_items, which
 * modelChange keeps in step with the model and Forget empties. The text is not kept: ShownItems
 * builds it anew for each question, so an offset holds only until the list scrolls or changes.
 */
#include "framework/qt/ListBoxAccessible.h"

#include "framework/qt/ListBoxView.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>
#include <utility>
#include <vector>

namespace qtport {

namespace {

// One item: a cell in the list's only column.
class ItemAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
  ItemAccessible(QAbstractItemView* pView, int nRow) : m_pView(pView), m_nRow(nRow) {}

  // For modelChange, when rows come or go above the item: a client that holds this interface goes
  // on following the same item.
  void SetRow(int nRow) { m_nRow = nRow; }
  // The list is going: the item reaches it no more, whoever asks the item meanwhile.
  void Detach() { m_pView = nullptr; }

  // The row is held against the model's present count, as a client may keep the interface after
  // its row has gone.
  [[nodiscard]] bool isValid() const override {
    return m_pView != nullptr && m_nRow >= 0 && m_nRow < m_pView->model()->rowCount();
  }
  [[nodiscard]] QObject* object() const override { return nullptr; }
  [[nodiscard]] QWindow* window() const override {
    return m_pView != nullptr ? m_pView->window()->windowHandle() : nullptr;
  }
  [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
  [[nodiscard]] QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(m_pView);
  }
  [[nodiscard]] QAccessibleInterface* child(int /*nIndex*/) const override { return nullptr; }
  [[nodiscard]] int childCount() const override { return 0; }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*pChild*/) const override { return -1; }

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    if (!isValid()) {
      return {};
    }
    if (t == QAccessible::Name) {
      return Index().data(Qt::AccessibleTextRole).toString();
    }
    if (t == QAccessible::Description) {
      return Index().data(Qt::AccessibleDescriptionRole).toString();
    }
    return {};
  }
  void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
  [[nodiscard]] QRect rect() const override {
    if (!isValid()) {
      return {};
    }
    // visualRect answers in the viewport's coordinates, so the viewport does the mapping; the view
    // itself would be off by its frame.
    const QRect rect = m_pView->visualRect(Index());
    return {m_pView->viewport()->mapToGlobal(rect.topLeft()), rect.size()};
  }
  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Cell; }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    state.focused = m_pView->selectionModel()->currentIndex() == Index();
    const QRect visible = m_pView->viewport()->rect();
    // An item scrolled out of sight stays valid and selectable and is only marked invisible.
    state.invisible = !visible.intersects(m_pView->visualRect(Index()));
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                   : nullptr;
  }

  [[nodiscard]] bool isSelected() const override {
    return isValid() && m_pView->selectionModel()->isSelected(Index());
  }
  [[nodiscard]] QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  [[nodiscard]] QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  [[nodiscard]] int columnIndex() const override { return 0; }
  [[nodiscard]] int rowIndex() const override { return m_nRow; }
  [[nodiscard]] int columnExtent() const override { return 1; }
  [[nodiscard]] int rowExtent() const override { return 1; }
  [[nodiscard]] QAccessibleInterface* table() const override { return parent(); }

private:
  // Made afresh at each use, since a plain model index must not be kept across changes of the
  // model. It goes through m_pView, so callers test isValid first.
  [[nodiscard]] QModelIndex Index() const { return m_pView->model()->index(m_nRow, 0); }

  QPointer<QAbstractItemView> m_pView;
  int m_nRow;
};

QAccessibleInterface* CreateListBoxAccessible(const QString& strClass, QObject* pObject) {
  // Qt offers the class name of the object and then those of its base classes, so an exact match
  // serves subclasses as well. Null lets Qt try its other factories; the cast below rests on this
  // match.
  if (strClass != QLatin1String(ListBoxView::staticMetaObject.className())) {
    return nullptr;
  }
  return new ListBoxAccessible(static_cast<ListBoxView*>(pObject));
}

}  // namespace

ListBoxAccessible::ListBoxAccessible(QAbstractItemView* pView)
    : QAccessibleWidget(pView, QAccessible::Table) {}

ListBoxAccessible::~ListBoxAccessible() {
  Forget();
}

void ListBoxAccessible::Install() {
  // A static's initializer runs once, so further calls do not add the factory again.
  static const bool bInstalled = [] {
    QAccessible::installFactory(&CreateListBoxAccessible);
    return true;
  }();
  (void)bInstalled;
}

QAbstractItemView* ListBoxAccessible::View() const {
  return static_cast<QAbstractItemView*>(widget());
}

// Qt's registry owns the items, so they have to be deleted by id; dropping the map alone would
// leave them there after the table has gone.
void ListBoxAccessible::Forget() {
  for (const auto& [nRow, id] : m_items) {
    // Qt 6.11 asks an interface whether it is valid as it deletes it, and the list may be half
    // destroyed by then (its accessible interface goes when the widget reports it is destroyed).
    if (auto* pItem = static_cast<ItemAccessible*>(QAccessible::accessibleInterface(id))) {
      pItem->Detach();
    }
    QAccessible::deleteAccessibleInterface(id);
  }
  m_items.clear();
}

int ListBoxAccessible::rowCount() const {
  return View()->model()->rowCount();
}

// Finds the run of rows that can show, keeps those that touch the viewport, puts them in reading
// order and joins their texts. rows and offsets run in parallel, each offset being where that
// row's text begins: "ab" and "cd" on one line with "ef" below give "ab cd\nef" and the offsets 0,
// 3, 6.
ListBoxAccessible::Shown ListBoxAccessible::ShownItems() const {
  Shown shown;
  const QAbstractItemView* pView = View();
  const QRect viewport = pView->viewport()->rect();
  const int nRows = rowCount();
  if (!pView->isVisible() || viewport.isEmpty() || nRows == 0) {
    return shown;
  }
  const auto rect = [pView](int nRow) { return pView->visualRect(pView->model()->index(nRow, 0)); };
  // Items lie in order top to bottom and then left to right, so those that show are a run: each
  // end of it is found by halving.
  const auto firstNot = [nRows](const auto& isBefore) {
    // isBefore has to hold for a leading run of rows and for none after it; the answer is the
    // first row where it fails, or nRows. With 8 rows and the first three before, the middles
    // tried are 4, 2 and 3, and the answer is 3. Only a few rectangles are asked for, however long
    // the list.
    int nLow = 0;
    int nHigh = nRows;
    while (nLow < nHigh) {
      const int nMid = nLow + (nHigh - nLow) / 2;
      if (isBefore(nMid)) {
        nLow = nMid + 1;
      } else {
        nHigh = nMid;
      }
    }
    return nLow;
  };
  const int nFirst = firstNot([&rect](int nRow) {
    const QRect item = rect(nRow);
    // Before the first shown row lie the items wholly left of the viewport or wholly above it.
    return item.right() < 0 || item.bottom() < 0;
  });
  const int nEnd = firstNot([&rect, viewport](int nRow) {
    const QRect item = rect(nRow);
    // A row without a valid rectangle ends the run, like one past the right or bottom edge.
    return item.isValid() && item.left() < viewport.width() && item.top() < viewport.height();
  });
  std::vector<std::pair<QRect, int>> items;
  for (int nRow = nFirst; nRow < nEnd; ++nRow) {
    const QRect item = rect(nRow);
    if (item.intersects(viewport)) {
      items.emplace_back(item, nRow);
    }
  }
  // A line is the items drawn at one height, left to right.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    // Turns the order by columns into one by lines: rows 0 to 2 in a left column and 3 to 5 in a
    // right one are read as 0, 3, 1, 4, 2, 5.
    return a.first.top() != b.first.top() ? a.first.top() < b.first.top() : a.first.left() < b.first.left();
  });
  shown.rows.reserve(items.size());
  shown.offsets.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      shown.strText +=
          items[i].first.top() == items[i - 1].first.top() ? QLatin1Char(' ') : QLatin1Char('\n');
    }
    shown.rows.push_back(items[i].second);
    // Taken after the separator is added, so that the separator counts as the end of the item
    // before it.
    shown.offsets.push_back(static_cast<int>(shown.strText.size()));
    shown.strText += pView->model()->index(items[i].second, 0).data(Qt::DisplayRole).toString();
  }
  return shown;
}

QAccessibleInterface* ListBoxAccessible::child(int nIndex) const {
  if (nIndex < 0 || nIndex >= rowCount()) {
    return nullptr;
  }
  // One interface for a row as long as it lives, so that a client asking twice meets the same
  // object.
  if (const auto found = m_items.find(nIndex); found != m_items.end()) {
    return QAccessible::accessibleInterface(found->second);
  }
  auto* pItem = new ItemAccessible(View(), nIndex);
  // Registering hands the item over to Qt; from here on it is released by its id, in Forget or
  // modelChange.
  m_items[nIndex] = QAccessible::registerAccessibleInterface(pItem);
  return pItem;
}

int ListBoxAccessible::indexOfChild(const QAccessibleInterface* pChild) const {
  // The scroll bars' frames name the list as their parent, but only items are its children.
  if (pChild == nullptr || pChild->role() != QAccessible::Cell || pChild->parent() != this) {
    return -1;
  }
  // A cell whose parent is this list is one of the items made by child, so it has a cell
  // interface. The const_cast is there because asking for that interface is not a const call.
  return const_cast<QAccessibleInterface*>(pChild)->tableCellInterface()->rowIndex();
}

QAccessibleInterface* ListBoxAccessible::childAt(int x, int y) const {
  const QPoint pos = View()->viewport()->mapFromGlobal(QPoint(x, y));
  const QModelIndex index = View()->indexAt(pos);
  return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* ListBoxAccessible::focusChild() const {
  const QModelIndex current = View()->selectionModel()->currentIndex();
  return current.isValid() ? child(current.row()) : nullptr;
}

// The casts matter: the result is a void pointer, so it must already point at the base that the
// caller will take it for.
void* ListBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) {
    return static_cast<QAccessibleTableInterface*>(this);
  }
  if (type == QAccessible::TextInterface) {
    return static_cast<QAccessibleTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* ListBoxAccessible::cellAt(int nRow, int nColumn) const {
  return nColumn == 0 ? child(nRow) : nullptr;
}

// In the order of the selection, which need not be that of the rows. With one column, each
// selected index is one row, and the counts below rely on it.
QList<int> ListBoxAccessible::selectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : View()->selectionModel()->selectedIndexes()) {
    rows.append(index.row());
  }
  return rows;
}

int ListBoxAccessible::selectedCellCount() const {
  return static_cast<int>(selectedRows().size());
}

int ListBoxAccessible::selectedRowCount() const {
  return selectedCellCount();
}

QList<QAccessibleInterface*> ListBoxAccessible::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  for (int nRow : selectedRows()) {
    cells.append(child(nRow));
  }
  return cells;
}

bool ListBoxAccessible::isRowSelected(int nRow) const {
  return View()->selectionModel()->isRowSelected(nRow, QModelIndex());
}

bool ListBoxAccessible::selectRow(int nRow) {
  if (nRow < 0 || nRow >= rowCount()) {
    return false;
  }
  // Moves the current item as well and replaces whatever was selected before.
  View()->selectionModel()->setCurrentIndex(View()->model()->index(nRow, 0),
                                            QItemSelectionModel::ClearAndSelect);
  return true;
}

void ListBoxAccessible::modelChange(QAccessibleTableModelChangeEvent* pEvent) {
  const int nFirst = pEvent->firstRow();
  // lastRow is included: rows 2 to 3 are two.
  const int nCount = pEvent->lastRow() - nFirst + 1;
  switch (pEvent->modelChangeType()) {
    case QAccessibleTableModelChangeEvent::ModelReset:
      // After a reset no old row can be matched to a new one, so the items are made again on
      // demand.
      Forget();
      break;
    case QAccessibleTableModelChangeEvent::RowsInserted:
    case QAccessibleTableModelChangeEvent::RowsRemoved: {
      // The items that stay keep their interfaces at their new rows; removed ones go.
      const bool bInserted = pEvent->modelChangeType() == QAccessibleTableModelChangeEvent::RowsInserted;
      // A second map, because renumbering in place could overwrite an item not yet moved:
      // inserting two rows at 2 sends the item at 3 to 5 while 5 is still waiting to go to 7.
      // Removing rows 2 to 3 instead keeps 1, deletes 3 and moves 5 to 3.
      std::unordered_map<int, QAccessible::Id> moved;
      for (const auto& [nRow, id] : m_items) {
        if (nRow < nFirst) {
          moved.emplace(nRow, id);
        } else if (bInserted || nRow >= nFirst + nCount) {
          const int nNewRow = bInserted ? nRow + nCount : nRow - nCount;
          static_cast<ItemAccessible*>(QAccessible::accessibleInterface(id))->SetRow(nNewRow);
          moved.emplace(nNewRow, id);
        } else {
          QAccessible::deleteAccessibleInterface(id);
        }
      }
      m_items = std::move(moved);
      break;
    }
    // Nothing to do for these: items stay at their rows and read their text from the model
    // whenever asked.
    case QAccessibleTableModelChangeEvent::ColumnsInserted:
    case QAccessibleTableModelChangeEvent::ColumnsRemoved:
    case QAccessibleTableModelChangeEvent::DataChanged:
      break;
  }
}

QString ListBoxAccessible::text(int nStart, int nEnd) const {
  return ShownItems().strText.mid(nStart, nEnd - nStart);
}

int ListBoxAccessible::characterCount() const {
  return static_cast<int>(ShownItems().strText.size());
}

QRect ListBoxAccessible::characterRect(int nOffset) const {
  const Shown shown = ShownItems();
  if (nOffset < 0 || nOffset >= shown.strText.size()) {
    return {};
  }
  // An item's characters share its width with the space or line break after it, which is drawn
  // nowhere but belongs to the item's line; what lies past the viewport's edge does not show.
  const auto after = std::upper_bound(shown.offsets.begin(), shown.offsets.end(), nOffset);
  // The item is the last that begins at or before nOffset: with offsets 0, 3, 6, offset 4 belongs
  // to item 1. The first offset is 0, so there is one before after.
  const auto nItem = static_cast<std::size_t>(after - shown.offsets.begin() - 1);
  const QModelIndex index = View()->model()->index(shown.rows[nItem], 0);
  const QRect item = View()->visualRect(index);
  const int nSlices = static_cast<int>(index.data(Qt::DisplayRole).toString().size()) + 1;
  const int nSlice = nOffset - shown.offsets[nItem];
  // The width is shared out evenly, whatever the letters' real widths. "abcde" at left 10 and 60
  // wide has six slices, and its third character spans 30 to 40. Multiplying before dividing makes
  // each slice end exactly where the next begins.
  const int xLeft = item.left() + item.width() * nSlice / nSlices;
  const int xRight = item.left() + item.width() * (nSlice + 1) / nSlices;
  const QRect part = QRect(xLeft, item.top(), xRight - xLeft, item.height()) & View()->viewport()->rect();
  return part.isEmpty() ? QRect() : QRect(View()->viewport()->mapToGlobal(part.topLeft()), part.size());
}

int ListBoxAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint pos = View()->viewport()->mapFromGlobal(point);
  const QModelIndex index = View()->indexAt(pos);
  if (!index.isValid()) {
    return -1;
  }
  const Shown shown = ShownItems();
  // A linear search, since the rows are in reading order and not ascending.
  const auto found = std::find(shown.rows.begin(), shown.rows.end(), index.row());
  if (found == shown.rows.end()) {
    return -1;
  }
  const QRect item = View()->visualRect(index);
  const int nLength = static_cast<int>(index.data(Qt::DisplayRole).toString().size());
  // The reverse of the slices in characterRect: for "abcde" at left 10 and 60 wide, x 35 gives 25
  // * 6 / 60 = 2, the third character. The last slice gives nLength, the separator's place. The
  // max keeps an item without width from dividing by zero.
  const int nSlice =
      std::clamp((pos.x() - item.left()) * (nLength + 1) / std::max(1, item.width()), 0, nLength);
  return shown.offsets[static_cast<std::size_t>(found - shown.rows.begin())] + nSlice;
}

// The text is one run without attributes. The end is raised to nOffset if need be, so the range
// reported reaches the offset asked about.
QString ListBoxAccessible::attributes(int nOffset, int* pStart, int* pEnd) const {
  *pStart = 0;
  *pEnd = std::max(characterCount(), nOffset);
  return {};
}

}  // namespace qtport

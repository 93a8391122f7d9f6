#pragma once

// Private to the layer: the list box's widget, a view over the texts CListBox appends.

#include "framework/AfxTypes.h"
#include "framework/Resources.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QFont>
#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qtport {

class ListBoxView;

// The items as the program gave them. Appending only grows the vector; the rows are announced to
// the view in one batch when the toolkit next asks for them (or on the next turn of the event loop),
// because a page appends thousands of items one by one and per-row model signals cost more than
// the rest of the page together.
class ListBoxModel final : public QAbstractListModel {
  Q_OBJECT

public:
  explicit ListBoxModel(ListBoxView* pList);

  void Reset();
  // Appends a text, a character at a time and inline: a page is thousands of two-character items,
  // and its length would cost as much again to count first.
  int Append(const char* pszItem) {
    for (; *pszItem != '\0'; ++pszItem) {
      m_text.push_back(*pszItem);
    }
    m_ends.push_back(m_text.size());
    if (!m_bFlushPosted) {
      PostFlush();
    }
    return GetCount() - 1;
  }
  [[nodiscard]] int GetCount() const { return static_cast<int>(m_ends.size()); }
  [[nodiscard]] std::string_view GetItem(int nIndex) const {
    const auto nItem = static_cast<std::size_t>(nIndex);
    const std::size_t nBegin = nItem == 0 ? 0 : m_ends[nItem - 1];
    return std::string_view(m_text).substr(nBegin, m_ends[nItem] - nBegin);
  }
  // Announces the rows appended since the last call.
  void Flush() const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  // Announces the rows on the next turn of the event loop, if nothing asks for them before.
  void PostFlush();
  void DoFlush();
  // What a screen reader reads for the item, or says after that: the parent's words for it, else
  // its text and no description.
  [[nodiscard]] QString AccessibleText(int nRow, bool bDescription) const;

  ListBoxView* m_pList;
  // The items' texts one after another, and where each ends: a page is thousands of short items.
  std::string m_text;
  std::vector<std::size_t> m_ends;
  int m_nRows = 0;  // rows the view knows of
  bool m_bFlushing = false;
  bool m_bFlushPosted = false;
};

// The list draws its items itself, each from a picture of its text made once per font and look: a
// page draws hundreds of items with a few hundred texts among them. Items stand in columns of as
// many as fit whole, top to bottom then left to right (LBS_MULTICOLUMN), or in one column; every
// item is one line of the font high, and its place follows from its index alone, so neither a page
// of items nor a scroll has a layout to make.
class ListBoxView final : public QAbstractItemView {
  Q_OBJECT

public:
  ListBoxView(DWORD dwStyle, DWORD dwExStyle, QWidget* pParent);

  [[nodiscard]] ListBoxModel& Model() { return m_model; }
  [[nodiscard]] const ListBoxModel& Model() const { return m_model; }

  void ResetContent();
  [[nodiscard]] int GetCurSel() const;
  // Selects without notifying; -1 or an index past the end selects nothing and returns LB_ERR.
  int SetCurSel(int nSelect);
  void SetColumnWidth(int cxWidth);
  [[nodiscard]] int GetColumnWidth() const { return m_cxColumn; }

  [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;

protected:
  [[nodiscard]] QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  [[nodiscard]] int horizontalOffset() const override;
  [[nodiscard]] int verticalOffset() const override;
  [[nodiscard]] bool isIndexHidden(const QModelIndex& /*index*/) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  [[nodiscard]] QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const override;
  void updateGeometries() override;
  void reset() override;
  void rowsInserted(const QModelIndex& parent, int nFirst, int nLast) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

private:
  // What an item's picture depends on besides its text.
  struct LookKey {
    QFont font;
    qint64 nPalette = 0;
    bool bActive = false;
    qreal dpr = 1;
    QSize size;
    const QStyle* pStyle = nullptr;
    bool bKeyboardFocus = false;  // the window shows where the keyboard's focus is

    bool operator==(const LookKey& other) const = default;
  };

  [[nodiscard]] bool IsMultiColumn() const { return (m_dwStyle & LBS_MULTICOLUMN) != 0; }
  [[nodiscard]] int Count() const { return m_model.rowCount(); }
  // Items in a column: as many as fit whole, at least one; a list of one column holds them all.
  [[nodiscard]] int RowsPerColumn() const;
  [[nodiscard]] QRect ItemRect(int nItem) const;
  [[nodiscard]] int ItemAt(const QPoint& point) const;
  void ScrollToItem(int nItem);
  // The picture of an item: bSelected on the highlight, bFocused with the focus frame. Look finds a
  // short plain item's in the quick table first; StoredLook keeps every picture, made as needed.
  [[nodiscard]] const QImage& Look(int nItem, bool bSelected, bool bFocused, const LookKey& key);
  [[nodiscard]] const QImage& StoredLook(int nItem, bool bSelected, bool bFocused, const LookKey& key);
  void ForgetLooks();
  void ForgetQuickLooks();
  void DrawItem(QPainter& painter, int nItem, const QRect& rect, bool bSelected, bool bFocused,
                const LookKey& key);
  // The view's own handling of a change of selection (which tells a screen reader of it), then the
  // parent's notification.
  void ApplySelectionChange(const QItemSelection& selected, const QItemSelection& deselected);
  // Tells a screen reader of the items whose selection changed since it was last told.
  void TellSelection();
  void UpdateMetrics();

  ListBoxModel m_model;
  DWORD m_dwStyle;
  int m_cxColumn;
  int m_cyItem = 1;
  qreal m_cyText = 0;  // the font's ascent and descent, centred in an item
  int m_nSilent = 0;   // > 0 while the program itself changes the selection
  // The current item the view has told a screen reader of, and a change of selection that waits
  // until it has (see selectionChanged).
  QPersistentModelIndex m_announced;
  bool m_bSelectionPending = false;
  QItemSelection m_pendingSelected;
  QItemSelection m_pendingDeselected;
  std::vector<int> m_unheardSelection;  // rows whose selection a screen reader is yet to hear of
  bool m_bSelectionHeardPosted = false;
  // An item to scroll to once the list has its size: before it is shown it has none to go by.
  QPersistentModelIndex m_pendingScroll;
  LookKey m_lookKey;
  // By the item's own bytes, for m_lookKey.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  using Looks = std::unordered_map<std::string, QImage, TextHash, std::equal_to<>>;
  std::array<Looks, 4> m_looks;  // plain, selected, focused, both
  // The plain pictures of items of up to seven bytes, found by those bytes taken as one number
  // rather than by hashing and comparing the text: a page draws hundreds of items, each a lookup,
  // and after a pause the table's nodes are out of the cache. Each points into m_looks[0].
  struct QuickLook {
    std::uint64_t nKey = 0;  // 0: empty
    const QImage* pLook = nullptr;
  };
  static constexpr int kQuickLookBits = 10;
  static constexpr std::size_t kQuickLooks = std::size_t{1} << kQuickLookBits;
  std::array<QuickLook, kQuickLooks> m_quickLooks{};
  std::size_t m_nQuickLooks = 0;
};

// The list box's widget for a template item, created as a child of pParent with the item's style
// honoured and its record made. The dialog builder places it and applies what every control takes
// from its item.
[[nodiscard]] QWidget* CreateListBox(const AFX_DLGITEM& item, QWidget* pParent);

}  // namespace qtport

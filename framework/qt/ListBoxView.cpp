#include "framework/qt/ListBoxView.h"

#include "framework/ListBox.h"
#include "framework/qt/ListBoxAccessible.h"
#include "framework/qt/Text.h"
#include "framework/qt/Window.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace qtport {

ListBoxModel::ListBoxModel(ListBoxView* pList) : m_pList(pList) {}

void ListBoxModel::Reset() {
  beginResetModel();
  m_text.clear();
  m_ends.clear();
  m_nRows = 0;
  endResetModel();
}

void ListBoxModel::PostFlush() {
  m_bFlushPosted = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_bFlushPosted = false;
        DoFlush();
      },
      Qt::QueuedConnection);
}

void ListBoxModel::Flush() const {
  // Announcing rows is not a change of what the model holds, only of what the view was told.
  const_cast<ListBoxModel*>(this)->DoFlush();
}

void ListBoxModel::DoFlush() {
  if (m_bFlushing || m_nRows == GetCount()) {
    return;
  }
  m_bFlushing = true;
  beginInsertRows(QModelIndex(), m_nRows, GetCount() - 1);
  m_nRows = GetCount();
  endInsertRows();
  m_bFlushing = false;
}

int ListBoxModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) {
    return 0;
  }
  // Every look at the rows (layout, painting, type-ahead, accessibility) comes through here first.
  Flush();
  return m_nRows;
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_nRows) {
    return {};
  }
  if (role == Qt::DisplayRole) {
    return ToQString(CString(GetItem(index.row())), CodePage(m_pList));
  }
  if (role == Qt::AccessibleTextRole || role == Qt::AccessibleDescriptionRole) {
    return AccessibleText(index.row(), role == Qt::AccessibleDescriptionRole);
  }
  return {};
}

QString ListBoxModel::AccessibleText(int nRow, bool bDescription) const {
  // Asked only when a screen reader reads the item, so a page of items costs nothing until then.
  NMLBACCNAME info{{nullptr, 0, LBN_GETACCNAME}, nRow, {}, {}, CodePage(m_pList)};
  NotifyParent(m_pList, info);
  if (bDescription) {
    return ToQString(info.strDescription, info.nCodePage);
  }
  return info.strText.IsEmpty() ? ToQString(CString(GetItem(nRow)), CodePage(m_pList))
                                : ToQString(info.strText, info.nCodePage);
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                         : Qt::NoItemFlags;
}

ListBoxView::ListBoxView(DWORD dwStyle, DWORD dwExStyle, QWidget* pParent)
    : QAbstractItemView(pParent), m_model(this), m_dwStyle(dwStyle) {
  // Until the program sets it, a column is as wide as a few digits.
  m_cxColumn = fontMetrics().horizontalAdvance(QStringLiteral("0000"));
  ListBoxAccessible::Install();

  setModel(&m_model);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Every pixel of the viewport is drawn by paintEvent.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

  if ((dwStyle & WS_BORDER) != 0 || (dwExStyle & WS_EX_CLIENTEDGE) != 0) {
    // A one-pixel line whatever the style, so the rows' height does not depend on the style's frame.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
  } else {
    setFrameStyle(QFrame::NoFrame);
  }

  const auto barPolicy = [dwStyle](DWORD dwBar) {
    if ((dwStyle & dwBar) == 0) {
      return Qt::ScrollBarAlwaysOff;
    }
    return (dwStyle & LBS_DISABLENOSCROLL) != 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
  };
  // A list of columns scrolls only sideways.
  setHorizontalScrollBarPolicy(barPolicy(WS_HSCROLL));
  setVerticalScrollBarPolicy(IsMultiColumn() ? Qt::ScrollBarAlwaysOff : barPolicy(WS_VSCROLL));
  // A scroll bar kept visible is disabled while there is nothing to scroll.
  for (QScrollBar* pBar : {horizontalScrollBar(), verticalScrollBar()}) {
    pBar->setEnabled(false);
    connect(pBar, &QScrollBar::rangeChanged, pBar,
            [pBar](int nMin, int nMax) { pBar->setEnabled(nMax > nMin); });
  }

  UpdateMetrics();
}

void ListBoxView::ResetContent() {
  ++m_nSilent;
  m_model.Reset();
  --m_nSilent;
}

int ListBoxView::GetCurSel() const {
  const QModelIndex current = selectionModel()->currentIndex();
  return current.isValid() && selectionModel()->isSelected(current) ? current.row() : LB_ERR;
}

int ListBoxView::SetCurSel(int nSelect) {
  m_model.Flush();
  ++m_nSilent;
  int nResult = LB_ERR;
  if (nSelect >= 0 && nSelect < m_model.GetCount()) {
    const QModelIndex index = m_model.index(nSelect);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
    nResult = nSelect;
  } else {
    selectionModel()->clearSelection();
  }
  --m_nSilent;
  return nResult;
}

void ListBoxView::SetColumnWidth(int cxWidth) {
  m_cxColumn = cxWidth;
  UpdateMetrics();
}

int ListBoxView::RowsPerColumn() const {
  if (!IsMultiColumn()) {
    return std::numeric_limits<int>::max();
  }
  return std::max(1, viewport()->height() / m_cyItem);
}

QRect ListBoxView::ItemRect(int nItem) const {
  if (!IsMultiColumn()) {
    return {0, nItem * m_cyItem - verticalOffset(), viewport()->width(), m_cyItem};
  }
  const int nRows = RowsPerColumn();
  return {(nItem / nRows) * m_cxColumn - horizontalOffset(), (nItem % nRows) * m_cyItem, m_cxColumn,
          m_cyItem};
}

int ListBoxView::ItemAt(const QPoint& point) const {
  if (point.x() < 0 || point.y() < 0 || point.x() >= viewport()->width() ||
      point.y() >= viewport()->height()) {
    return -1;
  }
  int nItem = 0;
  if (IsMultiColumn()) {
    const int nRows = RowsPerColumn();
    const int nRow = point.y() / m_cyItem;
    if (nRow >= nRows) {
      return -1;
    }
    nItem = (point.x() + horizontalOffset()) / m_cxColumn * nRows + nRow;
  } else {
    nItem = (point.y() + verticalOffset()) / m_cyItem;
  }
  return nItem < Count() ? nItem : -1;
}

QRect ListBoxView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != &m_model || index.row() >= Count()) {
    return {};
  }
  return ItemRect(index.row());
}

QModelIndex ListBoxView::indexAt(const QPoint& point) const {
  const int nItem = ItemAt(point);
  return nItem >= 0 ? m_model.index(nItem) : QModelIndex();
}

void ListBoxView::scrollTo(const QModelIndex& index, ScrollHint /*hint*/) {
  if (!index.isValid() || index.row() >= Count()) {
    return;
  }
  if (!isVisible()) {
    m_pendingScroll = index;
    return;
  }
  m_pendingScroll = QPersistentModelIndex();
  ScrollToItem(index.row());
}

void ListBoxView::ScrollToItem(int nItem) {
  executeDelayedItemsLayout();
  // The least scroll that shows the whole item.
  const QRect rect = ItemRect(nItem);
  const QRect area = viewport()->rect();
  if (IsMultiColumn()) {
    QScrollBar* pBar = horizontalScrollBar();
    if (rect.left() < area.left()) {
      pBar->setValue(pBar->value() + rect.left() - area.left());
    } else if (rect.right() > area.right()) {
      pBar->setValue(pBar->value() + std::min(rect.right() - area.right(), rect.left() - area.left()));
    }
  } else {
    QScrollBar* pBar = verticalScrollBar();
    if (rect.top() < area.top()) {
      pBar->setValue(pBar->value() + rect.top() - area.top());
    } else if (rect.bottom() > area.bottom()) {
      pBar->setValue(pBar->value() + std::min(rect.bottom() - area.bottom(), rect.top() - area.top()));
    }
  }
}

QModelIndex ListBoxView::moveCursor(CursorAction action, Qt::KeyboardModifiers /*modifiers*/) {
  const int nCount = Count();
  if (nCount == 0) {
    return {};
  }
  const QModelIndex current = currentIndex();
  if (!current.isValid()) {
    return m_model.index(0);
  }
  const int nItem = current.row();
  // Left and right move by a column; in a list of one column they move as up and down do.
  const int nColumn = IsMultiColumn() ? RowsPerColumn() : 1;
  const int nPage = IsMultiColumn() ? std::max(1, viewport()->width() / m_cxColumn) * nColumn
                                    : std::max(1, viewport()->height() / m_cyItem);
  int nNext = nItem;
  switch (action) {
    case MoveUp:
    case MovePrevious:
      nNext = nItem - 1;
      break;
    case MoveDown:
    case MoveNext:
      nNext = nItem + 1;
      break;
    case MoveLeft:
      nNext = nItem - nColumn;
      break;
    case MoveRight:
      nNext = nItem + nColumn;
      break;
    case MovePageUp:
      nNext = nItem - nPage;
      break;
    case MovePageDown:
      nNext = nItem + nPage;
      break;
    case MoveHome:
      nNext = 0;
      break;
    case MoveEnd:
      nNext = nCount - 1;
      break;
  }
  return m_model.index(std::clamp(nNext, 0, nCount - 1));
}

int ListBoxView::horizontalOffset() const {
  return horizontalScrollBar()->value();
}

int ListBoxView::verticalOffset() const {
  return verticalScrollBar()->value();
}

void ListBoxView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  // The items the rectangle touches, one range a column.
  const QRect area = rect.normalized().intersected(viewport()->rect());
  QItemSelection selection;
  if (!area.isEmpty()) {
    const int nRows = RowsPerColumn();
    const int nCount = Count();
    const auto addRun = [&](int nFirst, int nLast) {
      nLast = std::min(nLast, nCount - 1);
      if (nFirst <= nLast) {
        selection.select(m_model.index(nFirst), m_model.index(nLast));
      }
    };
    if (IsMultiColumn()) {
      const int nFirstRow = area.top() / m_cyItem;
      const int nLastRow = std::min(area.bottom() / m_cyItem, nRows - 1);
      for (int nColumn = (area.left() + horizontalOffset()) / m_cxColumn;
           nColumn <= (area.right() + horizontalOffset()) / m_cxColumn; ++nColumn) {
        addRun(nColumn * nRows + nFirstRow, nColumn * nRows + nLastRow);
      }
    } else {
      addRun((area.top() + verticalOffset()) / m_cyItem, (area.bottom() + verticalOffset()) / m_cyItem);
    }
  }
  selectionModel()->select(selection, command);
}

QRegion ListBoxView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    // A long run is most of the list: the whole viewport is as good.
    if (range.bottom() - range.top() > 64) {
      return viewport()->rect();
    }
    for (int nItem = range.top(); nItem <= range.bottom(); ++nItem) {
      region += ItemRect(nItem);
    }
  }
  return region;
}

QItemSelectionModel::SelectionFlags ListBoxView::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* /*event*/) const {
  // One item stays selected: neither Ctrl+click nor a click beside the items clears it.
  return index.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate;
}

void ListBoxView::updateGeometries() {
  const QSize area = viewport()->size();
  if (IsMultiColumn()) {
    const int nColumns = (Count() + RowsPerColumn() - 1) / RowsPerColumn();
    QScrollBar* pBar = horizontalScrollBar();
    pBar->setRange(0, std::max(0, nColumns * m_cxColumn - area.width()));
    pBar->setSingleStep(m_cxColumn);
    pBar->setPageStep(std::max(m_cxColumn, area.width() / m_cxColumn * m_cxColumn));
  } else {
    QScrollBar* pBar = verticalScrollBar();
    pBar->setRange(0, std::max(0, Count() * m_cyItem - area.height()));
    pBar->setSingleStep(m_cyItem);
    pBar->setPageStep(std::max(m_cyItem, area.height() / m_cyItem * m_cyItem));
    horizontalScrollBar()->setRange(0, 0);
  }
  QAbstractItemView::updateGeometries();
}

// The scroll bar follows the rows with the next paint or scroll, not at once: a page empties the list
// and fills it again, and a bar that followed would be disabled and enabled again, drawn each time.
void ListBoxView::reset() {
  // A reader meets the new rows afresh.
  m_unheardSelection.clear();
  QAbstractItemView::reset();
  scheduleDelayedItemsLayout();
}

void ListBoxView::rowsInserted(const QModelIndex& parent, int nFirst, int nLast) {
  QAbstractItemView::rowsInserted(parent, nFirst, nLast);
  scheduleDelayedItemsLayout();
}

// A screen reader hears of the moves as the toolkit's own lists tell them: the current item as the
// focus, also while the window system keeps the window's activation to itself.
void ListBoxView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (QAccessible::isActive() && current.isValid()) {
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(current.row());
    QAccessible::updateAccessibility(&focus);
  }
  QAbstractItemView::currentChanged(current, previous);
  m_announced = current;
  if (std::exchange(m_bSelectionPending, false)) {
    ApplySelectionChange(std::exchange(m_pendingSelected, {}), std::exchange(m_pendingDeselected, {}));
  }
}

// A list box's items are never edited. The toolkit's view would make a full item option (font,
// palette, style metrics) on every change of the current item before it found that out.
bool ListBoxView::edit(const QModelIndex& /*index*/, EditTrigger /*trigger*/, QEvent* /*event*/) {
  return false;
}

// A key makes an item current and selects it in one step, and the selection is reported first: a
// screen reader then heard of the selection and of the parent's readout, a dozen events that it
// works through before it speaks, and only then of the item the key moved to. So a change of
// selection that comes with a new current item waits until the view has announced that item; a
// click, which makes the item current first, goes on at once.
void ListBoxView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  if (selectionModel()->currentIndex() != m_announced) {
    if (m_bSelectionPending) {
      ApplySelectionChange(m_pendingSelected, m_pendingDeselected);
    }
    m_pendingSelected = selected;
    m_pendingDeselected = deselected;
    m_bSelectionPending = true;
    return;
  }
  ApplySelectionChange(selected, deselected);
}

// A screen reader takes in the events that arrive together before it speaks of the first: the
// items whose selection changed are told of a moment after the focus, once the reader is busy
// with the item the focus moved to, which it reads as it is, selected.
void ListBoxView::ApplySelectionChange(const QItemSelection& selected, const QItemSelection& deselected) {
  if (QAccessible::isActive()) {
    for (const QItemSelection* pSelection : {&selected, &deselected}) {
      if (!pSelection->isEmpty() && pSelection->first().isValid()) {
        m_unheardSelection.push_back(pSelection->first().top());
      }
    }
    if (!m_unheardSelection.empty() && !m_bSelectionHeardPosted) {
      m_bSelectionHeardPosted = true;
      constexpr int kSelectionHeardMs = 50;
      QTimer::singleShot(kSelectionHeardMs, this, [this] {
        m_bSelectionHeardPosted = false;
        TellSelection();
      });
    }
  }
  QAbstractItemView::selectionChanged(selected, deselected);
  if (m_nSilent == 0 && (m_dwStyle & LBS_NOTIFY) != 0) {
    NotifyParent(this, LBN_SELCHANGE);
  }
}

void ListBoxView::TellSelection() {
  std::vector<int> rows = std::exchange(m_unheardSelection, {});
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int nRow : rows) {
    if (QAccessible::isActive() && nRow < Count()) {
      const bool bSelected = selectionModel()->isRowSelected(nRow, QModelIndex());
      QAccessibleEvent event(this, bSelected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
      event.setChild(nRow);
      QAccessible::updateAccessibility(&event);
    }
  }
}

bool ListBoxView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Paint) {
    // Items appended since the last look are drawn with the rest, even in a repaint forced in the
    // middle of a long handler.
    m_model.Flush();
    executeDelayedItemsLayout();
  }
  return QAbstractItemView::viewportEvent(event);
}

const QImage& ListBoxView::Look(int nItem, bool bSelected, bool bFocused, const LookKey& key) {
  const std::string_view item = m_model.GetItem(nItem);
  if (bSelected || bFocused || item.size() >= sizeof(std::uint64_t)) {
    return StoredLook(nItem, bSelected, bFocused, key);
  }
  // The bytes, and above them the length with a bit that no empty entry has.
  std::uint64_t nKey = 0;
  std::memcpy(&nKey, item.data(), item.size());
  nKey |= (std::uint64_t{0x80} | item.size()) << 56;
  // Fibonacci hashing, whose top bits spread keys that differ in any byte; then the next entries.
  constexpr std::size_t kMask = kQuickLooks - 1;
  std::size_t nEntry = (nKey * 0x9E3779B97F4A7C15ULL) >> (64 - kQuickLookBits);
  for (; m_quickLooks[nEntry].nKey != 0; nEntry = (nEntry + 1) & kMask) {
    if (m_quickLooks[nEntry].nKey == nKey) {
      return *m_quickLooks[nEntry].pLook;
    }
  }
  const QImage& look = StoredLook(nItem, false, false, key);
  // Kept at most half full, so that a search ends soon at an empty entry.
  if (m_nQuickLooks < kQuickLooks / 2) {
    m_quickLooks[nEntry] = QuickLook{nKey, &look};
    ++m_nQuickLooks;
  }
  return look;
}

void ListBoxView::ForgetLooks() {
  for (Looks& looks : m_looks) {
    looks.clear();
  }
  ForgetQuickLooks();
}

void ListBoxView::ForgetQuickLooks() {
  m_quickLooks.fill(QuickLook{});
  m_nQuickLooks = 0;
}

const QImage& ListBoxView::StoredLook(int nItem, bool bSelected, bool bFocused, const LookKey& key) {
  // Lists that show more distinct texts than this start their pictures afresh rather than grow.
  constexpr std::size_t kMaxLooks = 4096;
  Looks& looks = m_looks[(bSelected ? 1 : 0) + (bFocused ? 2 : 0)];
  if (looks.size() >= kMaxLooks) {
    if (&looks == &m_looks[0]) {
      // The quick entries point at these pictures.
      ForgetQuickLooks();
    }
    looks.clear();
  }
  const std::string_view item = m_model.GetItem(nItem);
  auto found = looks.find(item);
  if (found == looks.end()) {
    QPixmap look(key.size * key.dpr);
    look.setDevicePixelRatio(key.dpr);
    QPainter painter(&look);
    DrawItem(painter, nItem, QRect(QPoint(0, 0), key.size), bSelected, bFocused, key);
    painter.end();
    // Kept as the image behind the picture, in the screen's format: drawn as an image, it is copied
    // without the picture's own checks and indirection first, hundreds of times a page.
    found = looks.emplace(std::string(item), look.toImage()).first;
  }
  return found->second;
}

// As the platform's list draws an item: the text from the left with a small indent, centred in the
// item's height and cut at its edges, on the highlight when selected, with a focus frame.
void ListBoxView::DrawItem(QPainter& painter, int nItem, const QRect& rect, bool bSelected, bool bFocused,
                           const LookKey& key) {
  const QPalette::ColorGroup group = key.bActive ? QPalette::Active : QPalette::Inactive;
  const QPalette& colors = palette();
  painter.fillRect(rect, colors.brush(group, bSelected ? QPalette::Highlight : QPalette::Base));
  painter.setPen(colors.color(group, bSelected ? QPalette::HighlightedText : QPalette::Text));
  painter.setFont(key.font);
  constexpr int kTextIndent = 2;
  painter.save();
  painter.setClipRect(rect);
  painter.drawText(QPointF(rect.left() + kTextIndent,
                           rect.top() + (rect.height() - m_cyText) / 2 + QFontMetricsF(key.font).ascent()),
                   m_model.data(m_model.index(nItem), Qt::DisplayRole).toString());
  painter.restore();
  if (bFocused) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect;
    // The style shows the frame once the keyboard has moved the focus in the window (initFrom says).
    focus.state |= QStyle::State_Item | QStyle::State_HasFocus;
    focus.backgroundColor = colors.color(group, bSelected ? QPalette::Highlight : QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void ListBoxView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  const LookKey key{font(),
                    palette().cacheKey(),
                    isActiveWindow(),
                    viewport()->devicePixelRatioF(),
                    QSize(IsMultiColumn() ? m_cxColumn : viewport()->width(), m_cyItem),
                    style()};
  if (!(key == m_lookKey)) {
    m_lookKey = key;
    ForgetLooks();
  }
  const int nCount = Count();
  const QModelIndex current = currentIndex();
  const int nCurrent = current.isValid() ? current.row() : -1;
  const bool bFocused = hasFocus() && nCurrent >= 0;
  const QBrush& background =
      palette().brush(key.bActive ? QPalette::Active : QPalette::Inactive, QPalette::Base);
  // The selection as runs of rows, read once: the list selects one item, a screen reader at most a few.
  std::vector<std::pair<int, int>> selected;
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    selected.emplace_back(range.top(), range.bottom());
  }
  const auto isSelected = [&](int nItem) {
    return std::any_of(selected.begin(), selected.end(), [nItem](const std::pair<int, int>& run) {
      return nItem >= run.first && nItem <= run.second;
    });
  };
  const auto drawItem = [&](int nItem) {
    const QRect rect = ItemRect(nItem);
    painter.drawImage(rect.topLeft(), Look(nItem, isSelected(nItem), bFocused && nItem == nCurrent, key));
  };
  // Only the items the area touches; the rest of it, where there are no items, is background.
  if (IsMultiColumn()) {
    const int nRows = RowsPerColumn();
    const int nFirstRow = std::max(0, area.top() / m_cyItem);
    const int nLastRow = std::min(nRows - 1, area.bottom() / m_cyItem);
    const int nFirstColumn = std::max(0, (area.left() + horizontalOffset()) / m_cxColumn);
    const int nLastColumn = (area.right() + horizontalOffset()) / m_cxColumn;
    for (int nColumn = nFirstColumn; nColumn <= nLastColumn; ++nColumn) {
      for (int nRow = nFirstRow; nRow <= nLastRow && nColumn * nRows + nRow < nCount; ++nRow) {
        drawItem(nColumn * nRows + nRow);
      }
    }
    // Below the last whole row, below the last item in its column, and right of that column.
    const int nLastItemColumn = nCount > 0 ? (nCount - 1) / nRows : -1;
    const int xAfter = (nLastItemColumn + 1) * m_cxColumn - horizontalOffset();
    const int nLastItemRow = nCount > 0 ? (nCount - 1) % nRows : nRows - 1;
    const QRect empty[] = {
        QRect(area.left(), nRows * m_cyItem, area.width(), area.height()),
        QRect(xAfter - m_cxColumn, (nLastItemRow + 1) * m_cyItem, m_cxColumn,
              (nRows - nLastItemRow - 1) * m_cyItem),
        QRect(QPoint(xAfter, area.top()), area.bottomRight()),
    };
    for (const QRect& rect : empty) {
      const QRect part = rect.intersected(area);
      if (!part.isEmpty()) {
        painter.fillRect(part, background);
      }
    }
  } else {
    const int nFirst = std::max(0, (area.top() + verticalOffset()) / m_cyItem);
    const int nLast = std::min(nCount - 1, (area.bottom() + verticalOffset()) / m_cyItem);
    for (int nItem = nFirst; nItem <= nLast; ++nItem) {
      drawItem(nItem);
    }
    const QRect part = QRect(QPoint(area.left(), nCount * m_cyItem - verticalOffset()), area.bottomRight())
                           .intersected(area);
    if (!part.isEmpty()) {
      painter.fillRect(part, background);
    }
  }
}

void ListBoxView::wheelEvent(QWheelEvent* event) {
  // The wheel turns a list of columns sideways.
  if (IsMultiColumn() && event->angleDelta().x() == 0) {
    QWheelEvent sideways(event->position(), event->globalPosition(), event->pixelDelta().transposed(),
                         event->angleDelta().transposed(), event->buttons(), event->modifiers(),
                         event->phase(), event->inverted(), event->source());
    QApplication::sendEvent(horizontalScrollBar(), &sideways);
    event->setAccepted(sideways.isAccepted());
    return;
  }
  QAbstractItemView::wheelEvent(event);
}

void ListBoxView::resizeEvent(QResizeEvent* event) {
  QAbstractItemView::resizeEvent(event);
  updateGeometries();
}

void ListBoxView::showEvent(QShowEvent* event) {
  QAbstractItemView::showEvent(event);
  if (m_pendingScroll.isValid()) {
    ScrollToItem(m_pendingScroll.row());
    m_pendingScroll = QPersistentModelIndex();
  }
}

void ListBoxView::focusInEvent(QFocusEvent* event) {
  QAbstractItemView::focusInEvent(event);
  // The toolkit tells a screen reader that the list itself has the focus after this handler, which
  // would leave the reader on the list rather than on the item the keys move; so the item follows.
  QMetaObject::invokeMethod(
      this,
      [this] {
        const QModelIndex current = currentIndex();
        if (QAccessible::isActive() && hasFocus() && current.isValid()) {
          QAccessibleEvent focus(this, QAccessible::Focus);
          focus.setChild(current.row());
          QAccessible::updateAccessibility(&focus);
        }
      },
      Qt::QueuedConnection);
}

void ListBoxView::changeEvent(QEvent* event) {
  QAbstractItemView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    UpdateMetrics();
  }
}

void ListBoxView::UpdateMetrics() {
  // Each item is one line of the font high, so the rows stand level with labels a line apart.
  m_cyItem = std::max(1, fontMetrics().height());
  const QFontMetricsF metrics(font());
  m_cyText = metrics.ascent() + metrics.descent();
  updateGeometries();
  viewport()->update();
}

QWidget* CreateListBox(const AFX_DLGITEM& item, QWidget* pParent) {
  auto* pList = new ListBoxView(item.dwStyle, item.dwExStyle, pParent);
  RecordDlgItem(pList, item);
  return pList;
}

}  // namespace qtport

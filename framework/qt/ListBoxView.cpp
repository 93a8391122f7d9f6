#include "framework/qt/ListBoxView.h"

#include "framework/ListBox.h"
#include "framework/qt/ListBoxAccessible.h"
#include "framework/qt/Text.h"
#include "framework/qt/Window.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>

#include <utility>

namespace qtport {

ListBoxModel::ListBoxModel(ListBoxView* pList) : m_pList(pList) {}

void ListBoxModel::Reset() {
  beginResetModel();
  m_items.clear();
  m_nRows = 0;
  endResetModel();
}

int ListBoxModel::Append(std::string item) {
  m_items.push_back(std::move(item));
  if (!m_bFlushPosted) {
    m_bFlushPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          m_bFlushPosted = false;
          DoFlush();
        },
        Qt::QueuedConnection);
  }
  return GetCount() - 1;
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

ListBoxDelegate::ListBoxDelegate(const ListBoxModel& model, QObject* pParent)
    : QStyledItemDelegate(pParent), m_model(model) {}

const QStaticText& ListBoxDelegate::Layout(const QModelIndex& index, const QFont& font) const {
  // Lists that show more distinct texts than this start their layouts afresh rather than grow.
  constexpr std::size_t kMaxLayouts = 4096;
  const bool bNewFont = m_cyText < 0 || font != m_font;
  if (bNewFont || m_layouts.size() >= kMaxLayouts) {
    if (bNewFont) {
      m_font = font;
      const QFontMetricsF metrics(font);
      m_cyText = metrics.ascent() + metrics.descent();
    }
    m_layouts.clear();
  }
  const std::string& item = m_model.GetItem(index.row());
  auto found = m_layouts.find(item);
  if (found == m_layouts.end()) {
    QStaticText text(index.data(Qt::DisplayRole).toString());
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), font);
    found = m_layouts.emplace(item, std::move(text)).first;
  }
  return found->second;
}

void ListBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  const QPalette::ColorGroup group =
      (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
  const bool bSelected = (option.state & QStyle::State_Selected) != 0;
  if (bSelected) {
    painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
  }
  const QColor& color = option.palette.color(group, bSelected ? QPalette::HighlightedText : QPalette::Text);
  if (painter->pen().color() != color) {
    painter->setPen(color);
  }
  // One line, from the left with a small indent, centred in the item's height. A layout is drawn in
  // the painter's font, which is the list's, as the item's is.
  constexpr int kTextIndent = 2;
  const QStaticText& text = Layout(index, option.font);
  painter->drawStaticText(
      QPointF(option.rect.left() + kTextIndent, option.rect.top() + (option.rect.height() - m_cyText) / 2),
      text);
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.backgroundColor = option.palette.color(group, bSelected ? QPalette::Highlight : QPalette::Base);
    const QWidget* pWidget = option.widget;
    QStyle* pStyle = pWidget != nullptr ? pWidget->style() : nullptr;
    if (pStyle != nullptr) {
      pStyle->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, pWidget);
    }
  }
}

QSize ListBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const {
  const auto* pList = qobject_cast<const ListBoxView*>(option.widget);
  const int cy = QFontMetrics(option.font).height();
  return {pList != nullptr ? pList->GetColumnWidth() : cy, cy};
}

ListBoxView::ListBoxView(DWORD dwStyle, DWORD dwExStyle, QWidget* pParent)
    : QListView(pParent), m_model(this), m_delegate(m_model, this), m_dwStyle(dwStyle) {
  // Until the program sets it, a column is as wide as a few digits.
  m_cxColumn = fontMetrics().horizontalAdvance(QStringLiteral("0000"));
  ListBoxAccessible::Install();

  setModel(&m_model);
  setItemDelegate(&m_delegate);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
  setMovement(QListView::Static);
  setViewMode(QListView::ListMode);
  setResizeMode(QListView::Adjust);
  setTextElideMode(Qt::ElideNone);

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
  if ((dwStyle & LBS_MULTICOLUMN) != 0) {
    // Items fill a column top to bottom, then the next column to the right; such a list scrolls
    // only sideways.
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setHorizontalScrollBarPolicy(barPolicy(WS_HSCROLL));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setHorizontalScrollBarPolicy(barPolicy(WS_HSCROLL));
    setVerticalScrollBarPolicy(barPolicy(WS_VSCROLL));
  }
  // A scroll bar kept visible is disabled while there is nothing to scroll.
  for (QScrollBar* pBar : {horizontalScrollBar(), verticalScrollBar()}) {
    pBar->setEnabled(false);
    connect(pBar, &QScrollBar::rangeChanged, pBar,
            [pBar](int nMin, int nMax) { pBar->setEnabled(nMax > nMin); });
  }

  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListBoxView::OnSelectionChanged);
  UpdateGrid();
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
  UpdateGrid();
}

QItemSelectionModel::SelectionFlags ListBoxView::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* /*event*/) const {
  // One item stays selected: neither Ctrl+click nor a click beside the items clears it.
  return index.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate;
}

bool ListBoxView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Paint) {
    // Items appended since the last look are drawn with the rest, even in a repaint forced in the
    // middle of a long handler.
    m_model.Flush();
    executeDelayedItemsLayout();
  }
  return QListView::viewportEvent(event);
}

void ListBoxView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  UpdateRowFit();
}

void ListBoxView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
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
  QListView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    UpdateGrid();
  }
}

void ListBoxView::OnSelectionChanged() {
  if (m_nSilent != 0 || (m_dwStyle & LBS_NOTIFY) == 0) {
    return;
  }
  // A key moves the current item and selects it in one step, which reports the selection first: the
  // parent's readout would then reach a screen reader before the item the key moved to, and the
  // reader would work through the readout's changes before it speaks the item. So the parent hears
  // of the change once the view has announced its new current item (a click announces it first).
  if (selectionModel()->currentIndex() != m_announced) {
    m_bSelChangePending = true;
    return;
  }
  NotifyParent(this, LBN_SELCHANGE);
}

void ListBoxView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QListView::currentChanged(current, previous);
  m_announced = current;
  if (std::exchange(m_bSelChangePending, false)) {
    NotifyParent(this, LBN_SELCHANGE);
  }
}

void ListBoxView::UpdateGrid() {
  // Each item is one line of the font high, so the rows stand level with labels a line apart.
  setGridSize(QSize(m_cxColumn, fontMetrics().height()));
  UpdateRowFit();
}

void ListBoxView::UpdateRowFit() {
  // A column holds as many items as fit whole in the client area. The view wraps one item early
  // when the height is an exact multiple of the item height; one more pixel, hidden under the
  // scroll bar, lets the last row in.
  const int cyItem = fontMetrics().height();
  const int cyNatural = viewport()->height() + m_nBottomMargin;
  const int nMargin = (cyItem > 0 && cyNatural > 0 && cyNatural % cyItem == 0) ? -1 : 0;
  if (nMargin != m_nBottomMargin) {
    m_nBottomMargin = nMargin;
    setViewportMargins(0, 0, 0, nMargin);
  }
}

QWidget* CreateListBox(const AFX_DLGITEM& item, QWidget* pParent) {
  auto* pList = new ListBoxView(item.dwStyle, item.dwExStyle, pParent);
  RecordDlgItem(pList, item);
  return pList;
}

}  // namespace qtport

#pragma once

// Private to the layer: the list box's widget, a view over the texts CListBox appends.

#include "framework/AfxTypes.h"
#include "framework/Resources.h"

#include <QAbstractListModel>
#include <QFont>
#include <QListView>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <string>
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
  int Append(std::string item);
  [[nodiscard]] int GetCount() const { return static_cast<int>(m_items.size()); }
  [[nodiscard]] const std::string& GetItem(int nIndex) const { return m_items[static_cast<size_t>(nIndex)]; }
  // Announces the rows appended since the last call.
  void Flush() const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  void DoFlush();
  // What a screen reader reads for the item, or says after that: the parent's words for it, else
  // its text and no description.
  [[nodiscard]] QString AccessibleText(int nRow, bool bDescription) const;

  ListBoxView* m_pList;
  std::vector<std::string> m_items;
  int m_nRows = 0;  // rows the view knows of
  bool m_bFlushing = false;
  bool m_bFlushPosted = false;
};

// Draws an item as the platform's list did: the text on the highlight when selected, nothing else.
// Each distinct text is laid out once per font and drawn from that layout: a page draws hundreds of
// items with a few hundred texts among them, and laying each out anew was most of a page's paint.
class ListBoxDelegate final : public QStyledItemDelegate {
public:
  ListBoxDelegate(const ListBoxModel& model, QObject* pParent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  [[nodiscard]] const QStaticText& Layout(const QModelIndex& index, const QFont& font) const;

  const ListBoxModel& m_model;
  // The layouts, by the item's own bytes, for m_font; m_cyText is that font's line height, or
  // negative before the first paint.
  mutable QFont m_font;
  mutable qreal m_cyText = -1;
  mutable std::unordered_map<std::string, QStaticText> m_layouts;
};

class ListBoxView final : public QListView {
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

protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  bool viewportEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
  void OnSelectionChanged();
  void UpdateGrid();
  void UpdateRowFit();

  ListBoxModel m_model;
  ListBoxDelegate m_delegate;
  DWORD m_dwStyle;
  int m_cxColumn;
  int m_nBottomMargin = 0;
  int m_nSilent = 0;  // > 0 while the program itself changes the selection
  // The current item the view has told a screen reader of, and whether a change of selection waits
  // to be notified until it has (see OnSelectionChanged).
  QPersistentModelIndex m_announced;
  bool m_bSelChangePending = false;
};

// The list box's widget for a template item, created as a child of pParent with the item's style
// honoured and its record made. The dialog builder places it and applies what every control takes
// from its item.
[[nodiscard]] QWidget* CreateListBox(const AFX_DLGITEM& item, QWidget* pParent);

}  // namespace qtport

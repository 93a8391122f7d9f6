/*
 * Builds the screen reader's view of a dialog on demand: asking for the child count, a child or an
 * index walks the dialog's widgets afresh. In a dialog box the walk gathers runs of text labels,
 * and each run of two or more is served by one registered interface, kept under its first label.
 * That interface stores guarded pointers and reads the labels' text and geometry when asked, so a
 * changed text needs no notice.
 */
#include "framework/qt/DialogAccessible.h"

#include "framework/qt/DialogWidget.h"
#include "framework/qt/StaticLabel.h"

#include <QPointer>

#include <algorithm>

namespace qtport {

namespace {

// Labels, one under another, as one text of as many lines, each line where its label draws it.
class LinesAccessible final : public QAccessibleInterface, public QAccessibleTextInterface {
public:
  LinesAccessible(QWidget* pDialog, const QList<QWidget*>& lines) : m_pDialog(pDialog) {
    for (QWidget* pLine : lines) {
      m_lines.append(static_cast<StaticLabel*>(pLine));
    }
  }

  // Order counts. A destroyed label has become null here, so a new widget at the same address does
  // not match it.
  [[nodiscard]] bool Holds(const QList<QWidget*>& lines) const {
    if (lines.size() != m_lines.size()) {
      return false;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (m_lines.at(i) != lines.at(i)) {
        return false;
      }
    }
    return true;
  }

  // One destroyed label invalidates the whole text. The methods that read the labels check this
  // first, because they then dereference them unguarded.
  [[nodiscard]] bool isValid() const override {
    if (m_pDialog.isNull()) {
      return false;
    }
    for (const QPointer<StaticLabel>& pLine : m_lines) {
      if (pLine.isNull()) {
        return false;
      }
    }
    return true;
  }
  // With no object behind it, Qt does not drop this interface when a widget dies; DialogAccessible
  // deletes it by its id.
  [[nodiscard]] QObject* object() const override { return nullptr; }
  [[nodiscard]] QWindow* window() const override {
    return m_pDialog.isNull() ? nullptr : m_pDialog->windowHandle();
  }
  [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
  [[nodiscard]] QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(m_pDialog.data());
  }
  [[nodiscard]] QAccessibleInterface* child(int /*nIndex*/) const override { return nullptr; }
  [[nodiscard]] int childCount() const override { return 0; }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*pChild*/) const override { return -1; }

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? Whole() : QString();
  }
  void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
  [[nodiscard]] QRect rect() const override {
    QRect rect;
    if (isValid()) {
      for (const QPointer<StaticLabel>& pLine : m_lines) {
        rect |= QRect(pLine->mapToGlobal(QPoint(0, 0)), pLine->size());
      }
    }
    return rect;
  }
  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::StaticText; }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.multiLine = m_lines.size() > 1;
    state.readOnly = true;
    // The first label speaks for the run. The list is not empty, since Children asks for Lines
    // only with two labels or more.
    state.invisible = !m_lines.first()->isVisible();
    return state;
  }
  // The cast matters: the text interface is the second base, so its address differs from that of
  // the object.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
  }

  // Nothing in the text is selected, and it has no caret.
  void selection(int /*nSelection*/, int* pStart, int* pEnd) const override { *pStart = *pEnd = 0; }
  [[nodiscard]] int selectionCount() const override { return 0; }
  void addSelection(int /*nStart*/, int /*nEnd*/) override {}
  void removeSelection(int /*nSelection*/) override {}
  void setSelection(int /*nSelection*/, int /*nStart*/, int /*nEnd*/) override {}
  [[nodiscard]] int cursorPosition() const override { return 0; }
  void setCursorPosition(int /*nPosition*/) override {}
  [[nodiscard]] QString text(int nStart, int nEnd) const override {
    return isValid() ? Whole().mid(nStart, nEnd - nStart) : QString();
  }
  // Line breaks count: labels "AB" and "C" make 4 characters.
  [[nodiscard]] int characterCount() const override {
    return isValid() ? static_cast<int>(Whole().size()) : 0;
  }
  [[nodiscard]] QRect characterRect(int nOffset) const override {
    if (!isValid() || nOffset < 0) {
      return {};
    }
    // The lines follow one another, each but the last with the line break after it, which is
    // drawn nowhere.
    for (const QPointer<StaticLabel>& pLine : m_lines) {
      const int nLength = static_cast<int>(pLine->text().size());
      if (nOffset < nLength) {
        const QRect rect = pLine->CharacterRect(nOffset);
        return rect.isValid() ? QRect(pLine->mapToGlobal(rect.topLeft()), rect.size()) : QRect();
      }
      // For "AB" over "C", offset 3 becomes 3 - 3 = 0, the C of the second label; offset 2 becomes
      // -1, the line break.
      nOffset -= nLength + 1;
      if (nOffset < 0) {
        return {};
      }
    }
    return {};
  }
  [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
    if (!isValid()) {
      return -1;
    }
    int nStart = 0;
    for (const QPointer<StaticLabel>& pLine : m_lines) {
      const int nLength = static_cast<int>(pLine->text().size());
      const QPoint local = pLine->mapFromGlobal(point);
      if (pLine->rect().contains(local)) {
        for (int i = 0; i < nLength; ++i) {
          // QRect's right() is the last pixel inside, hence the + 1. A point past the last
          // character falls through to the offset of the line's end.
          if (local.x() < pLine->CharacterRect(i).right() + 1) {
            return nStart + i;
          }
        }
        return nStart + nLength;
      }
      nStart += nLength + 1;
    }
    return -1;
  }
  void scrollToSubstring(int /*nStart*/, int /*nEnd*/) override {}
  // The whole text is one run without attributes, stretched to reach an offset beyond its end.
  [[nodiscard]] QString attributes(int nOffset, int* pStart, int* pEnd) const override {
    *pStart = 0;
    *pEnd = std::max(characterCount(), nOffset);
    return {};
  }

private:
  [[nodiscard]] QString Whole() const {
    QStringList lines;
    for (const QPointer<StaticLabel>& pLine : m_lines) {
      lines.append(pLine->text());
    }
    return lines.join(QLatin1Char('\n'));
  }

  QPointer<QWidget> m_pDialog;
  QList<QPointer<StaticLabel>> m_lines;
};

// A label that shows a text, as opposed to an icon.
StaticLabel* TextLabel(QWidget* pWidget) {
  auto* pLabel = qobject_cast<StaticLabel*>(pWidget);
  return pLabel != nullptr && pLabel->pixmap().isNull() && !pLabel->text().isEmpty() ? pLabel : nullptr;
}

QAccessibleInterface* CreateDialogAccessible(const QString& strClass, QObject* pObject) {
  // Qt asks with the name of the object's class and then of its base classes, so a class derived
  // from DialogWidget arrives here too. Null leaves the choice to other factories.
  if (strClass != QLatin1String(DialogWidget::staticMetaObject.className())) {
    return nullptr;
  }
  return new DialogAccessible(static_cast<DialogWidget*>(pObject));
}

}  // namespace

DialogAccessible::DialogAccessible(QWidget* pDialog)
    : QAccessibleWidget(pDialog,
                        pDialog->parentWidget() == nullptr ? QAccessible::Window : QAccessible::Dialog) {}

// The registered interfaces belong to Qt's cache and would outlive the dialog's own without this.
DialogAccessible::~DialogAccessible() {
  for (const auto& [pFirst, id] : m_lines) {
    QAccessible::deleteAccessibleInterface(id);
  }
}

void DialogAccessible::Install() {
  static const bool bInstalled = [] {
    QAccessible::installFactory(&CreateDialogAccessible);
    return true;
  }();
  (void)bInstalled;
}

QList<QAccessibleInterface*> DialogAccessible::Children() const {
  QList<QWidget*> widgets;
  for (QObject* pObject : widget()->children()) {
    auto* pChild = qobject_cast<QWidget*>(pObject);
    // isVisibleTo ignores whether the dialog itself is shown yet, so its children are the same
    // before and after it appears.
    if (pChild != nullptr && !pChild->isWindow() && pChild->isVisibleTo(widget())) {
      widgets.append(pChild);
    }
  }
  const bool bDialogBox = role() == QAccessible::Dialog;
  QList<QAccessibleInterface*> children;
  for (qsizetype i = 0; i < widgets.size();) {
    QList<QWidget*> lines{widgets.at(i)};
    if (bDialogBox && TextLabel(widgets.at(i)) != nullptr) {
      while (i + lines.size() < widgets.size()) {
        QWidget* pNext = widgets.at(i + lines.size());
        // The bottom is the last row inside: a label at y 10, 12 high, ends at 21, so the next
        // joins from y 22 on. The gap has no upper limit.
        if (TextLabel(pNext) == nullptr || pNext->x() != lines.first()->x() ||
            pNext->y() <= lines.last()->geometry().bottom()) {
          break;
        }
        lines.append(pNext);
      }
    }
    children.append(lines.size() > 1 ? Lines(lines) : QAccessible::queryAccessibleInterface(lines.first()));
    // A run has at least one widget, so the loop always advances.
    i += lines.size();
  }
  return children;
}

QAccessibleInterface* DialogAccessible::Lines(const QList<QWidget*>& lines) const {
  if (const auto found = m_lines.find(lines.first()); found != m_lines.end()) {
    auto* pKnown = static_cast<LinesAccessible*>(QAccessible::accessibleInterface(found->second));
    // Reusing the interface keeps its id and pointer stable between queries, which indexOfChild
    // relies on.
    if (pKnown != nullptr && pKnown->Holds(lines)) {
      return pKnown;
    }
    // A changed run gets a new interface; pointers to the old one are dead from here.
    QAccessible::deleteAccessibleInterface(found->second);
    m_lines.erase(found);
  }
  auto* pLines = new LinesAccessible(widget(), lines);
  // Registering hands ownership to Qt, so only the id is kept.
  m_lines.emplace(lines.first(), QAccessible::registerAccessibleInterface(pLines));
  return pLines;
}

int DialogAccessible::childCount() const {
  return static_cast<int>(Children().size());
}

QAccessibleInterface* DialogAccessible::child(int nIndex) const {
  const QList<QAccessibleInterface*> children = Children();
  return nIndex >= 0 && nIndex < children.size() ? children.at(nIndex) : nullptr;
}

int DialogAccessible::indexOfChild(const QAccessibleInterface* pChild) const {
  // Compares pointers, which works because Qt caches one interface per widget. A stranger gives
  // -1, as null does.
  return pChild != nullptr ? static_cast<int>(Children().indexOf(const_cast<QAccessibleInterface*>(pChild)))
                           : -1;
}

}  // namespace qtport

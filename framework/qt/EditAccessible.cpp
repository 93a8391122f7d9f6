/*
 * Answers a screen reader's questions about an edit box by reading the live QLineEdit at each
 * call, so it keeps no text, caret or selection of its own. Install registers a factory with Qt,
 * which from then on builds an EditAccessible for a box whose code page is CP_SJIS. The text
 * methods count positions in characters from 0, with ends exclusive, and turn them into the start
 * and length that QLineEdit takes. Points and rectangles cross between screen and widget
 * coordinates here.
 */
#include "framework/qt/EditAccessible.h"

#include "framework/qt/EditWidget.h"
#include "framework/qt/Window.h"

#include <QLineEdit>

#include <algorithm>

namespace qtport {

namespace {

// Null tells Qt to go on to its other factories. The name test must come before the cast, which is
// valid only for an EditWidget.
QAccessibleInterface* CreateEditAccessible(const QString& strClass, QObject* pObject) {
  if (strClass != QLatin1String(EditWidget::staticMetaObject.className())) {
    return nullptr;
  }
  auto* pEdit = static_cast<EditWidget*>(pObject);
  return CodePage(pEdit) == CP_SJIS ? new EditAccessible(pEdit) : nullptr;
}

}  // namespace

EditAccessible::EditAccessible(QLineEdit* pEdit) : QAccessibleWidget(pEdit, QAccessible::EditableText) {}

void EditAccessible::Install() {
  static const bool bInstalled = [] {
    QAccessible::installFactory(&CreateEditAccessible);
    return true;
  }();
  (void)bInstalled;
}

QLineEdit* EditAccessible::Edit() const {
  return static_cast<QLineEdit*>(widget());
}

QString EditAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) {
    return Edit()->text();
  }
  return QAccessibleWidget::text(t);
}

QAccessible::State EditAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = !Edit()->isReadOnly();
  state.readOnly = Edit()->isReadOnly();
  state.selectableText = true;
  return state;
}

// The pointer travels as void*, so it must already be that of the text interface's base; a plain
// "this" could point elsewhere in the object.
void* EditAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) {
    return static_cast<QAccessibleTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

// With no selection, or an index other than 0, both results are 0. Three characters selected from
// 2 give 2 and 5.
void EditAccessible::selection(int nSelection, int* pStart, int* pEnd) const {
  *pStart = *pEnd = 0;
  if (nSelection == 0 && Edit()->hasSelectedText()) {
    *pStart = Edit()->selectionStart();
    *pEnd = Edit()->selectionEnd();
  }
}

int EditAccessible::selectionCount() const {
  return Edit()->hasSelectedText() ? 1 : 0;
}

// A line edit holds one selection, so adding one replaces the old.
void EditAccessible::addSelection(int nStart, int nEnd) {
  setSelection(0, nStart, nEnd);
}

void EditAccessible::removeSelection(int nSelection) {
  if (nSelection == 0) {
    Edit()->deselect();
  }
}

// Start 2 and end 5 become setSelection(2, 3), which leaves the caret at 5.
void EditAccessible::setSelection(int nSelection, int nStart, int nEnd) {
  if (nSelection == 0) {
    Edit()->setSelection(nStart, nEnd - nStart);
  }
}

int EditAccessible::cursorPosition() const {
  return Edit()->cursorPosition();
}

void EditAccessible::setCursorPosition(int nPosition) {
  Edit()->setCursorPosition(nPosition);
}

QString EditAccessible::text(int nStart, int nEnd) const {
  return Edit()->text().mid(nStart, nEnd - nStart);
}

int EditAccessible::characterCount() const {
  return static_cast<int>(Edit()->text().size());
}

// The null rectangle of an offset outside the text is not mapped, or it would become a real place
// on the screen.
QRect EditAccessible::characterRect(int nOffset) const {
  auto* pEdit = static_cast<EditWidget*>(Edit());
  const QRect rect = pEdit->CharacterRect(nOffset);
  return rect.isValid() ? QRect(pEdit->mapToGlobal(rect.topLeft()), rect.size()) : QRect();
}

int EditAccessible::offsetAtPoint(const QPoint& point) const {
  return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
}

// Scrolls by moving the caret, which also drops any selection.
void EditAccessible::scrollToSubstring(int /*nStart*/, int nEnd) {
  Edit()->setCursorPosition(nEnd);
}

QString EditAccessible::attributes(int nOffset, int* pStart, int* pEnd) const {
  // One run over the whole text: the box shows a file's Shift-JIS text, which is Japanese.
  *pStart = 0;
  *pEnd = std::max(characterCount(), nOffset);
  return QStringLiteral("language:ja;");
}

}  // namespace qtport

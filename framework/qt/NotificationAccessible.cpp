/*
 * Tells a screen reader a text by wrapping it in a childless accessible object and sending an
 * event about that object. Raise hands each object to Qt's accessibility registry, and what the
 * object reports about its widget turns empty once the widget is gone.
 */
#include "framework/qt/NotificationAccessible.h"

#include <QAccessible>

#include <utility>

namespace qtport {

NotificationAccessible::NotificationAccessible(QWidget* pWidget, QString strText)
    : m_pWidget(pWidget), m_strText(std::move(strText)) {}

void NotificationAccessible::Raise(QWidget* pWidget, const QString& strText) {
  if (pWidget == nullptr || strText.isEmpty() || !QAccessible::isActive()) {
    return;
  }
  // One message an event, which the reader reads as it hears of it: each message is kept until the
  // next one is told.
  static QAccessible::Id s_nLast = 0;
  // The registry owns the object, so deleting it by id frees it; 0 means nothing has been raised
  // yet.
  if (s_nLast != 0) {
    QAccessible::deleteAccessibleInterface(s_nLast);
  }
  auto* pMessage = new NotificationAccessible(pWidget, strText);
  s_nLast = QAccessible::registerAccessibleInterface(pMessage);
  QAccessibleEvent shown(pMessage, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

QWindow* NotificationAccessible::window() const {
  return m_pWidget != nullptr ? m_pWidget->window()->windowHandle() : nullptr;
}

QAccessibleInterface* NotificationAccessible::parent() const {
  return m_pWidget != nullptr ? QAccessible::queryAccessibleInterface(m_pWidget) : nullptr;
}

QString NotificationAccessible::text(QAccessible::Text t) const {
  return t == QAccessible::Name ? m_strText : QString();
}

QRect NotificationAccessible::rect() const {
  return m_pWidget != nullptr ? QRect(m_pWidget->mapToGlobal(QPoint(0, 0)), m_pWidget->size()) : QRect();
}

QAccessible::State NotificationAccessible::state() const {
  QAccessible::State state;
  // The QPointer clears itself when the widget is destroyed, so a message that outlives its widget
  // reports itself invalid.
  state.invalid = m_pWidget == nullptr;
  return state;
}

}  // namespace qtport

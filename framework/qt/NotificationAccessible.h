#pragma once

// Private to the layer: words for a screen reader that the window does not show.

#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>

namespace qtport {

// A message about a widget, told to a screen reader as a notification that shows and is spoken at
// once, wherever the focus is; nothing is drawn. It names the widget as its parent without being
// one of its children, so it is met only through its event.
class NotificationAccessible final : public QAccessibleInterface {
public:
  // Tells a screen reader strText about pWidget, if one listens.
  static void Raise(QWidget* pWidget, const QString& strText);

  [[nodiscard]] bool isValid() const override { return m_pWidget != nullptr; }
  [[nodiscard]] QObject* object() const override { return nullptr; }
  [[nodiscard]] QWindow* window() const override;
  [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
  [[nodiscard]] QAccessibleInterface* parent() const override;
  [[nodiscard]] QAccessibleInterface* child(int /*nIndex*/) const override { return nullptr; }
  [[nodiscard]] int childCount() const override { return 0; }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*pChild*/) const override { return -1; }
  [[nodiscard]] QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
  [[nodiscard]] QRect rect() const override;
  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Notification; }
  [[nodiscard]] QAccessible::State state() const override;

private:
  NotificationAccessible(QWidget* pWidget, QString strText);

  QPointer<QWidget> m_pWidget;
  QString m_strText;
};

}  // namespace qtport

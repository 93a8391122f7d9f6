#include "framework/qt/DialogAccessible.h"

#include "framework/qt/DialogWidget.h"

namespace qtport {

namespace {

QAccessibleInterface* CreateDialogAccessible(const QString& strClass, QObject* pObject) {
  if (strClass != QLatin1String(DialogWidget::staticMetaObject.className())) {
    return nullptr;
  }
  return new DialogAccessible(static_cast<DialogWidget*>(pObject));
}

}  // namespace

DialogAccessible::DialogAccessible(QWidget* pDialog)
    : QAccessibleWidget(pDialog,
                        pDialog->parentWidget() == nullptr ? QAccessible::Window : QAccessible::Dialog) {}

void DialogAccessible::Install() {
  static const bool bInstalled = [] {
    QAccessible::installFactory(&CreateDialogAccessible);
    return true;
  }();
  (void)bInstalled;
}

QList<QWidget*> DialogAccessible::Children() const {
  QList<QWidget*> children;
  for (QObject* pObject : widget()->children()) {
    auto* pChild = qobject_cast<QWidget*>(pObject);
    if (pChild != nullptr && !pChild->isWindow() && pChild->isVisibleTo(widget())) {
      children.append(pChild);
    }
  }
  return children;
}

int DialogAccessible::childCount() const {
  return static_cast<int>(Children().size());
}

QAccessibleInterface* DialogAccessible::child(int nIndex) const {
  const QList<QWidget*> children = Children();
  if (nIndex < 0 || nIndex >= children.size()) {
    return nullptr;
  }
  return QAccessible::queryAccessibleInterface(children.at(nIndex));
}

int DialogAccessible::indexOfChild(const QAccessibleInterface* pChild) const {
  if (pChild == nullptr) {
    return -1;
  }
  auto* pWidget = qobject_cast<QWidget*>(pChild->object());
  return pWidget != nullptr ? static_cast<int>(Children().indexOf(pWidget)) : -1;
}

}  // namespace qtport

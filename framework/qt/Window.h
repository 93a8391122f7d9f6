#pragma once

// Private to the layer: how window objects meet their widgets. Included only by the layer's .cpp
// files and by tests.

#include "framework/AfxTypes.h"
#include "framework/Resources.h"

#include <QWidget>

#include <functional>

namespace qtport {

// Every entry from the toolkit into a window object runs through here: an exception that leaves the
// handler is reported in a message box and the program goes on. Never lets an exception through.
// pWindow is the widget whose handler runs, or nullptr: while it runs, DestroyWindow leaves that
// widget, and any widget it lies in, to be deleted once control is back in the event loop.
LRESULT CallGuarded(QWidget* pWindow, const std::function<LRESULT()>& fn);
// Whether a handler of pWidget, or of a widget inside it, runs under CallGuarded now: deleting the
// widget would pull it out from under that handler.
[[nodiscard]] bool IsHandling(const QWidget* pWidget);

// What the layer records on each widget it creates from a template item.
void RecordDlgItem(QWidget* pWidget, const AFX_DLGITEM& item);
void RecordWindowStyle(QWidget* pWidget, DWORD dwStyle);
[[nodiscard]] int ControlId(const QWidget* pWidget);
[[nodiscard]] DWORD WindowStyle(const QWidget* pWidget);
// The extended style, a field of its own: its bits mean other things than the style's.
[[nodiscard]] DWORD WindowExStyle(const QWidget* pWidget);
[[nodiscard]] UINT CodePage(const QWidget* pWidget);

// The layer's widget behind a control object; a control bound to another kind of window is a
// programmer error.
template <class TWidget>
[[nodiscard]] TWidget* ControlWidget(HWND hWnd) {
  auto* pWidget = qobject_cast<TWidget*>(hWnd);
  ASSERT(pWidget != nullptr);
  return pWidget;
}

// Sends WM_COMMAND with the control's id and nCode to the window object of its parent.
void NotifyParent(QWidget* pControl, UINT nCode);
// Sends WM_NOTIFY to the window object of its parent with the header filled in from the control;
// the parent's answer, 0 when nothing handles it.
LRESULT NotifyParent(QWidget* pControl, NMHDR& header);

}  // namespace qtport

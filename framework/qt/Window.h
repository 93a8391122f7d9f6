#pragma once

// Private to the layer: how window objects meet their widgets. Included only by the layer's .cpp
// files and by tests.

#include "framework/AfxTypes.h"
#include "framework/Resources.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QWidget>

class CWnd;

namespace qtport {

// Dialog units: a horizontal unit is a quarter of the font's average character width (measured
// over the 52 letters A-Z a-z), a vertical unit an eighth of its height.
struct BaseUnits {
  int cx;
  int cy;
};
[[nodiscard]] BaseUnits GetDialogBaseUnits(const QFont& font);
[[nodiscard]] QRect MapDialogRect(const BaseUnits& units, short x, short y, short cx, short cy);
// The font of a template: the face, or its stand-in on this system, at the template's point size.
[[nodiscard]] QFont DialogFont(const AFX_DLGTEMPLATE& tmpl);

// What the layer records on each widget it creates from a template item.
[[nodiscard]] int ControlId(const QWidget* pWidget);
[[nodiscard]] DWORD WindowStyle(const QWidget* pWidget);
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

// The controls' widgets, created as children of pParent with the item's style honoured. The caller
// places them and records the item on them.
[[nodiscard]] QWidget* CreateListBox(const AFX_DLGITEM& item, QWidget* pParent);
[[nodiscard]] QWidget* CreateEdit(const AFX_DLGITEM& item, QWidget* pParent);
[[nodiscard]] QWidget* CreateProgress(const AFX_DLGITEM& item, QWidget* pParent);

// Opens the window's system menu at globalPos and sends the chosen command as WM_SYSCOMMAND.
void TrackSystemMenu(CWnd* pWnd, const QPoint& globalPos);

}  // namespace qtport

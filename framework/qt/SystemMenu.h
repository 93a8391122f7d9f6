#pragma once

// Private to the layer: the window's system menu on the screen. Included only by the layer's .cpp
// files and by tests.

#include "framework/AfxTypes.h"

#include <QPoint>

#include <memory>

class CMenu;
class CWnd;
class QWidget;

namespace qtport {

// A window's system menu as the system gives it: Close alone.
[[nodiscard]] std::unique_ptr<CMenu> NewSystemMenu();

// Opens menu at globalPos for pOwner and returns the chosen command, or 0 when none was chosen or
// pOwner has gone meanwhile.
UINT_PTR TrackPopupMenu(const CMenu& menu, QWidget* pOwner, const QPoint& globalPos);

// Opens the window's system menu (CWnd::GetSystemMenu) at globalPos and sends the chosen command
// as WM_SYSCOMMAND.
void TrackSystemMenu(CWnd* pWnd, const QPoint& globalPos);

}  // namespace qtport

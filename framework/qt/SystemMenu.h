#pragma once

// Private to the layer: the window's system menu on the screen. Included only by the layer's .cpp
// files and by tests.

#include <QPoint>

class CWnd;

namespace qtport {

// Opens the window's system menu (CWnd::GetSystemMenu) at globalPos and sends the chosen command
// as WM_SYSCOMMAND.
void TrackSystemMenu(CWnd* pWnd, const QPoint& globalPos);

}  // namespace qtport

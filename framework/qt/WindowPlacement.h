#pragma once

// Private to the layer: where a new top-level window goes on the screen. Included only by the
// layer's .cpp files and by tests.

class QWidget;

namespace qtport {

// Centres pWindow, its frame included, on its owner's frame, or on the screen's available area when
// it has no owner on the screen. A window that can be resized and is larger than the available area
// is made to fit it; any window is then kept inside it as far as its size allows, its top left
// first, so the title bar stays reachable. The window manager frames a window only after it is
// shown, so until then the owner's frame stands in for the window's own, and the window is placed
// again whenever its own frame turns out other than the one it was placed with. It places the
// window at once, again as it shows, when it has its final size, and again when a window of a fixed
// size takes another; until anyone else moves it, or resizes one that can be resized.
void PlaceWindow(QWidget* pWindow, QWidget* pOwner);

}  // namespace qtport

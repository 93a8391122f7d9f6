#pragma once

// Private to the layer: the icon the desktop shows for the program's windows.

namespace qtport {

// Makes icon 128 of the resources the icon of every window of the toolkit's application, so even a
// message box shown before the main window carries it. Call once the application object exists.
void SetApplicationIcon();

}  // namespace qtport

#pragma once

// Private to the layer: what the desktop learns about the program, taken from its resources.

// Gives the toolkit's application the program's name, its version from the version record and
// icon 128 as the icon of its windows. Call once the application object exists.
void AfxInitAppInfo();

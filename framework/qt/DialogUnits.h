#pragma once

// Private to the layer: the dialog font and the dialog units measured in it. Included only by the
// layer's .cpp files and by tests.

#include "framework/AfxTypes.h"
#include "framework/Resources.h"

#include <QFont>
#include <QRect>

namespace qtport {

// Dialog units: a horizontal unit is a quarter of the font's average character width (measured
// over the 52 letters A-Z a-z), a vertical unit an eighth of its height.
struct BaseUnits {
  int cx;
  int cy;
};
[[nodiscard]] BaseUnits GetDialogBaseUnits(const QFont& font);
[[nodiscard]] QRect MapDialogRect(const BaseUnits& units, short x, short y, short cx, short cy);

// Maps the dialog faces of the resources to the Japanese Gothic fonts installed here; idempotent.
void InstallFontSubstitutes();
// The font of a template: the face, or its stand-in on this system, at the template's point size.
[[nodiscard]] QFont DialogFont(const AFX_DLGTEMPLATE& tmpl);
// The dialogs' usual font, for windows that have no template (message boxes).
[[nodiscard]] QFont DefaultDialogFont();

// While it lives, the application's default font is a window's font. Qt's widgets lay out their
// first text in the default font while they are made, before they take their window's (a line
// edit's empty line, the file dialog's column headers), and every face a layout touches stays
// loaded and mapped for the rest of the run. Make a window's widgets inside one.
class WindowFontScope {
public:
  explicit WindowFontScope(const QFont& font);
  WindowFontScope(const WindowFontScope&) = delete;
  WindowFontScope& operator=(const WindowFontScope&) = delete;
  ~WindowFontScope();

private:
  QFont m_previous;
};

}  // namespace qtport

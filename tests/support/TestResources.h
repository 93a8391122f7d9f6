#pragma once

// Resources of a test's own, as a test of the layer builds the window it tests: a small template of
// a few controls, not the program's main window. A test registers its set as the program does, from a
// static initializer, before main() brings up the toolkit:
//
//   constexpr AFX_DLGTEMPLATE kTemplate = TestDialog(kDialogId, 200, 100, kItems);
//   const AFX_DLGTEMPLATE* const kDialogs[] = {&kTemplate};
//   const AFX_RESOURCES kResources{.dialogs = kDialogs};
//   [[maybe_unused]] const BOOL registered = AfxSetResources(&kResources);

#include "framework/Resources.h"

#include <span>

// A dialog template captioned "Test", cx by cy dialog units, in the dialog font of the program's.
constexpr AFX_DLGTEMPLATE TestDialog(UINT nID, short cx, short cy, std::span<const AFX_DLGITEM> items) {
  return {.nID = nID,
          .lpszCaption = "Test",
          .lpszFaceName = "ＭＳ Ｐゴシック",
          .nPointSize = 9,
          .x = 0,
          .y = 0,
          .cx = cx,
          .cy = cy,
          .dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
          .dwExStyle = 0,
          .items = items};
}

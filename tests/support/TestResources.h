#pragma once

// Resources of a test's own, as a test of the layer builds the window it tests: a small template of
// a few controls, not the program's main window. A test registers them as the program registers its
// own, from a static initializer, before main() brings up the toolkit:
//
//   constexpr AFX_DLGTEMPLATE kTemplate = TestDialog(kDialogId, 200, 100, kItems);
//   [[maybe_unused]] const BOOL registered = SetTestResources(kTemplate);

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

// An item placed nowhere, for a widget the test makes and places itself.
constexpr AFX_DLGITEM UnplacedItem(LPCTSTR lpszClass, DWORD dwStyle, DWORD dwExStyle = 0) {
  return {.nID = IDC_STATIC,
          .lpszClass = lpszClass,
          .lpszText = "",
          .x = 0,
          .y = 0,
          .cx = 0,
          .cy = 0,
          .dwStyle = dwStyle,
          .dwExStyle = dwExStyle};
}

// Registers the test's templates, and its strings, as the resources; TRUE, for a static
// initializer. The templates, the list of them and the strings live as long as the test.
inline BOOL SetTestResources(std::span<const AFX_DLGTEMPLATE* const> dialogs,
                             std::span<const AFX_STRINGRES> strings = {}) {
  static AFX_RESOURCES resources;
  resources = {.dialogs = dialogs, .strings = strings};
  return AfxSetResources(&resources);
}

// The same for a test of one template.
inline BOOL SetTestResources(const AFX_DLGTEMPLATE& tmpl, std::span<const AFX_STRINGRES> strings = {}) {
  static const AFX_DLGTEMPLATE* dialogs[1] = {};
  dialogs[0] = &tmpl;
  return SetTestResources(dialogs, strings);
}

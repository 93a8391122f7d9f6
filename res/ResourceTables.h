#pragma once

#include "framework/Resources.h"

#include <algorithm>
#include <span>
#include <string_view>

// The tables of the resource script, one file each; Resources.cpp registers them together.
[[nodiscard]] const AFX_DLGTEMPLATE& DumpDialogTemplate();  // IDD_DUMP_DIALOG
[[nodiscard]] const AFX_DLGTEMPLATE& AboutBoxTemplate();    // IDD_ABOUTBOX
[[nodiscard]] const AFX_DLGTEMPLATE& GoToTemplate();        // IDD_GOTO
[[nodiscard]] const AFX_DLGTEMPLATE& FindTemplate();        // IDD_FIND
[[nodiscard]] std::span<const AFX_STRINGRES> StringTable();
[[nodiscard]] std::span<const AFX_ICONRES> IconTable();
[[nodiscard]] const AFX_VERSIONINFO& VersionInfo();

// A template's controls as its checks name them, wherever a control stands in the template: by its
// id, or, for the static controls that share IDC_STATIC, by their text or their icon. Asked in a
// constant expression for a control that is not there, they stop the build.
constexpr const AFX_DLGITEM& ItemById(std::span<const AFX_DLGITEM> items, int nID) {
  const auto found = std::find_if(items.begin(), items.end(), [nID](const AFX_DLGITEM& item) {
    return nID != IDC_STATIC && item.nID == nID;
  });
  return found != items.end() ? *found : throw "no control with this id";
}
constexpr const AFX_DLGITEM& StaticByText(std::span<const AFX_DLGITEM> items, std::string_view text) {
  const auto found = std::find_if(items.begin(), items.end(), [text](const AFX_DLGITEM& item) {
    return item.nID == IDC_STATIC && item.nIconID == 0 && text == item.lpszText;
  });
  return found != items.end() ? *found : throw "no static control with this text";
}
constexpr const AFX_DLGITEM& IconItem(std::span<const AFX_DLGITEM> items, UINT nIconID) {
  const auto found = std::find_if(items.begin(), items.end(),
                                  [nIconID](const AFX_DLGITEM& item) { return item.nIconID == nIconID; });
  return found != items.end() ? *found : throw "no icon control with this icon";
}

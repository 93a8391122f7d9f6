#include "res/ResourceTables.h"
#include "res/resource.h"

namespace {

constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | WS_GROUP;

// One row a control, as the resource script lists them.
// clang-format off
constexpr AFX_DLGITEM items[] = {
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "Vemo Version 1.09",
     .x = 40, .y = 9, .cx = 85, .cy = 8, .dwStyle = kLabel | SS_NOPREFIX},
    // The maker line's box is only 15 units wide, about three narrow letters.
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "dev",
     .x = 40, .y = 23, .cx = 15, .cy = 8, .dwStyle = kLabel},
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "Wed Jan 21 23:05:30 1998",
     .x = 40, .y = 37, .cx = 85, .cy = 8, .dwStyle = kLabel},
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "(C) vemo developers",
     .x = 40, .y = 51, .cx = 85, .cy = 8, .dwStyle = kLabel},
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "",
     .x = 6, .y = 7, .cx = 18, .cy = 20, .dwStyle = WS_CHILD | WS_VISIBLE | SS_ICON, .dwExStyle = WS_EX_CLIENTEDGE,
     .nIconID = IDI_ABOUT, .lpszAccessibleName = "Vemo"},
    {.nID = IDOK, .lpszClass = "Button", .lpszText = "OK",
     .x = 135, .y = 7, .cx = 32, .cy = 14, .dwStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
// clang-format on

constexpr AFX_DLGTEMPLATE aboutBox{
    .nID = IDD_ABOUTBOX,
    .lpszCaption = "ﾊﾞｰｼﾞｮﾝ情報(Vemo)",
    .lpszFaceName = "ＭＳ Ｐゴシック",
    .nPointSize = 9,
    .x = 0,
    .y = 0,
    .cx = 175,
    .cy = 75,
    .dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .dwExStyle = 0,
    .items = items,
};
static_assert(std::size(items) == 6);
// The style words of the resource script, checked on the entries themselves: the version
// (SS_NOPREFIX), the other labels, the icon (WS_EX_CLIENTEDGE) and OK, the default button.
static_assert(aboutBox.dwStyle == 0x80C800C0 && aboutBox.dwExStyle == 0);
static_assert(StaticByText(items, "Vemo Version 1.09").dwStyle == 0x50020080);
static_assert(StaticByText(items, "dev").dwStyle == 0x50020000 &&
              StaticByText(items, "Wed Jan 21 23:05:30 1998").dwStyle == 0x50020000 &&
              StaticByText(items, "(C) vemo developers").dwStyle == 0x50020000);
static_assert(IconItem(items, IDI_ABOUT).dwStyle == 0x50000003 &&
              IconItem(items, IDI_ABOUT).dwExStyle == 0x00000200);
static_assert(ItemById(items, IDOK).dwStyle == 0x50030001);

}  // namespace

const AFX_DLGTEMPLATE& AboutBoxTemplate() {
  return aboutBox;
}

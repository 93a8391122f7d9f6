#include "res/ResourceTables.h"
#include "res/resource.h"

namespace {

constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | WS_GROUP;

constexpr AFX_DLGITEM items[] = {
    {IDC_STATIC, "Static", "Vemo Version 1.09", 40, 9, 85, 8, kLabel | SS_NOPREFIX},
    // The maker line's box is only 15 units wide, about three narrow letters.
    {IDC_STATIC, "Static", "dev", 40, 23, 15, 8, kLabel},
    {IDC_STATIC, "Static", "Wed Jan 21 23:05:30 1998", 40, 37, 85, 8, kLabel},
    {IDC_STATIC, "Static", "(C) vemo developers", 40, 51, 85, 8, kLabel},
    {IDC_STATIC, "Static", "", 6, 7, 18, 20, WS_CHILD | WS_VISIBLE | SS_ICON, WS_EX_CLIENTEDGE, IDI_ABOUT,
     CP_UTF8, "Vemo"},
    {IDOK, "Button", "OK", 135, 7, 32, 14, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
};

constexpr AFX_DLGTEMPLATE aboutBox{
    IDD_ABOUTBOX,
    "ﾊﾞｰｼﾞｮﾝ情報(Vemo)",
    "ＭＳ Ｐゴシック",
    9,
    0,
    0,
    175,
    75,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    items,
};
static_assert(std::size(items) == 6);
// The style words of the resource script, checked on the entries themselves: the dialog, the
// version (SS_NOPREFIX), the other labels, the icon (WS_EX_CLIENTEDGE) and OK, the default button.
static_assert(aboutBox.dwStyle == 0x80C800C0 && aboutBox.dwExStyle == 0);
static_assert(items[0].dwStyle == 0x50020080);
static_assert(items[1].dwStyle == 0x50020000 && items[2].dwStyle == 0x50020000 &&
              items[3].dwStyle == 0x50020000);
static_assert(items[4].dwStyle == 0x50000003 && items[4].dwExStyle == 0x00000200);
static_assert(items[5].dwStyle == 0x50030001);

}  // namespace

const AFX_DLGTEMPLATE& AboutBoxTemplate() {
  return aboutBox;
}

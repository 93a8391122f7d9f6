#include "res/ResourceTables.h"
#include "res/resource.h"

namespace {

constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | WS_GROUP;

// The box that takes an address to go to: the address, how it may be written, and the line that
// says why an address is refused.
// clang-format off
constexpr AFX_DLGITEM items[] = {
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "ｱﾄﾞﾚｽ",
     .x = 7, .y = 9, .cx = 28, .cy = 8, .dwStyle = kLabel},
    {.nID = IDC_GOTO_ADDRESS, .lpszClass = "Edit", .lpszText = "",
     .x = 38, .y = 7, .cx = 135, .cy = 14,
     .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
     .lpszAccessibleName = "Address"},
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "16進 (0x も可)、10進は #1000、先頭・末尾",
     .x = 7, .y = 25, .cx = 166, .cy = 8, .dwStyle = kLabel | SS_NOPREFIX},
    {.nID = IDC_GOTO_MESSAGE, .lpszClass = "Static", .lpszText = "",
     .x = 7, .y = 36, .cx = 166, .cy = 8, .dwStyle = kLabel | SS_NOPREFIX},
    {.nID = IDOK, .lpszClass = "Button", .lpszText = "OK",
     .x = 69, .y = 48, .cx = 50, .cy = 14, .dwStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {.nID = IDCANCEL, .lpszClass = "Button", .lpszText = "ｷｬﾝｾﾙ",
     .x = 123, .y = 48, .cx = 50, .cy = 14, .dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
// clang-format on

constexpr AFX_DLGTEMPLATE goTo{
    .nID = IDD_GOTO,
    .lpszCaption = "ｱﾄﾞﾚｽへ移動",
    .lpszFaceName = "ＭＳ Ｐゴシック",
    .nPointSize = 9,
    .x = 0,
    .y = 0,
    .cx = 180,
    .cy = 68,
    .dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .dwExStyle = 0,
    .items = items,
};

}  // namespace

const AFX_DLGTEMPLATE& GoToTemplate() {
  return goTo;
}

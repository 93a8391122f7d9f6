#include "res/ResourceTables.h"
#include "res/resource.h"

namespace {

constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | WS_GROUP;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// The box that finds bytes: what to find, how it may be written, the line that says what came of
// it, and a button for each way to read it.
// clang-format off
constexpr AFX_DLGITEM items[] = {
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "検索",
     .x = 7, .y = 9, .cx = 28, .cy = 8, .dwStyle = kLabel},
    {.nID = IDC_FIND_WHAT, .lpszClass = "Edit", .lpszText = "",
     .x = 38, .y = 7, .cx = 155, .cy = 14,
     .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
     .lpszAccessibleName = "Find"},
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "16進 (82 a0) または文字 (Shift-JIS)",
     .x = 7, .y = 25, .cx = 186, .cy = 8, .dwStyle = kLabel | SS_NOPREFIX},
    {.nID = IDC_FIND_MESSAGE, .lpszClass = "Static", .lpszText = "",
     .x = 7, .y = 36, .cx = 186, .cy = 8, .dwStyle = kLabel | SS_NOPREFIX},
    {.nID = IDOK, .lpszClass = "Button", .lpszText = "16進で検索",
     .x = 7, .y = 48, .cx = 58, .cy = 14, .dwStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {.nID = IDC_FIND_AS_TEXT, .lpszClass = "Button", .lpszText = "文字で検索",
     .x = 71, .y = 48, .cx = 58, .cy = 14, .dwStyle = kButton},
    {.nID = IDCANCEL, .lpszClass = "Button", .lpszText = "ｷｬﾝｾﾙ",
     .x = 143, .y = 48, .cx = 50, .cy = 14, .dwStyle = kButton},
};
// clang-format on

constexpr AFX_DLGTEMPLATE find{
    .nID = IDD_FIND,
    .lpszCaption = "検索",
    .lpszFaceName = "ＭＳ Ｐゴシック",
    .nPointSize = 9,
    .x = 0,
    .y = 0,
    .cx = 200,
    .cy = 68,
    .dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .dwExStyle = 0,
    .items = items,
};

}  // namespace

const AFX_DLGTEMPLATE& FindTemplate() {
  return find;
}

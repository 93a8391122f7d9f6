#include "res/ResourceTables.h"
#include "res/resource.h"

#include <algorithm>

namespace {

constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kRowLabel = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_SUNKEN;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | WS_GROUP;

// The row labels name an item's place in its column, so they read 00 to 0f on every page.
constexpr AFX_DLGITEM RowLabel(LPCTSTR lpszText, short nRow) {
  return {IDC_STATIC, "Static", lpszText, 3, static_cast<short>(32 + 8 * nRow), 8, 8, kRowLabel};
}

constexpr AFX_DLGITEM items[] = {
    {IDC_SELECT_FILE, "Button", "ﾌｧｲﾙを選択", 213, 176, 50, 14, kButton},
    {IDC_DUMP, "ListBox", "", 13, 30, 250, 143,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_MULTICOLUMN |
         LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL,
     0, 0, CP_UTF8, "Dump"},
    {IDC_PREV, "Button", "＜", 13, 14, 9, 12, kButton, 0, 0, CP_UTF8, "Previous page"},
    {IDC_NEXT, "Button", "＞", 23, 14, 9, 12, kButton, 0, 0, CP_UTF8, "Next page"},
    {ID_HELP_FINDER, "Button", "ﾍﾙﾌﾟ", 161, 176, 50, 14, kButton},
    {IDC_ADDRESS, "Edit", "", 88, 1, 53, 14,
     WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL, WS_EX_RIGHT, 0, CP_UTF8, "Address"},
    {IDC_PROGRESS, "msctls_progress32", "Progress1", 13, 211, 250, 12, WS_CHILD | WS_VISIBLE | WS_BORDER, 0,
     0, CP_UTF8, "Progress"},
    RowLabel("00", 0),
    RowLabel("01", 1),
    RowLabel("02", 2),
    RowLabel("03", 3),
    RowLabel("04", 4),
    RowLabel("05", 5),
    RowLabel("06", 6),
    RowLabel("07", 7),
    RowLabel("08", 8),
    RowLabel("09", 9),
    RowLabel("0a", 10),
    RowLabel("0b", 11),
    RowLabel("0c", 12),
    RowLabel("0d", 13),
    RowLabel("0e", 14),
    RowLabel("0f", 15),
    {IDC_ADDRESS_CAPTION, "Static", "Address --", 45, 5, 34, 8, kLabel},
    // The excerpt shows the file's own bytes, which are Shift-JIS text; every other text is UTF-8.
    {IDC_CHARS, "Edit", "", 88, 15, 175, 14, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, CP_SJIS, "Character"},
    {IDC_STATIC, "Static", "Character --", 45, 18, 39, 8, kLabel},
    {IDC_LAST_ADDRESS, "Static", "", 146, 4, 43, 8, kLabel, 0, 0, CP_UTF8, "Last address"},
    {IDC_PATH, "Static", "", 14, 200, 248, 8, kLabel, 0, 0, CP_UTF8, "Path"},
    {IDCANCEL, "Button", "Button2", 189, 1, 22, 11, WS_CHILD},
    {IDC_STATIC, "Static", "", 80, 175, 18, 20, WS_CHILD | WS_VISIBLE | SS_ICON | SS_SUNKEN, 0, IDR_MAINFRAME,
     CP_UTF8, "Vemo"},
};

constexpr AFX_DLGTEMPLATE dumpDialog{
    IDD_DUMP_DIALOG,
    "Vemo",
    "ＭＳ Ｐゴシック",
    9,
    0,
    0,
    267,
    227,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    items,
};
static_assert(std::size(items) == 30);
// The style words of the resource script, checked on the entries themselves: the dialog, the
// select button, the list, the paging and help buttons, the address box (right-aligned), the
// progress bar, the row labels, "Address --", the excerpt, the other labels, the hidden cancel
// button and the icon.
static_assert(dumpDialog.dwStyle == 0x80C800C0 && dumpDialog.dwExStyle == 0);
static_assert(items[0].dwStyle == 0x50010000);
static_assert(items[1].dwStyle == 0x50911301);
static_assert(items[2].dwStyle == 0x50010000 && items[3].dwStyle == 0x50010000 &&
              items[4].dwStyle == 0x50010000);
static_assert(items[5].dwStyle == 0x50800084 && items[5].dwExStyle == 0x00001000);
static_assert(items[6].dwStyle == 0x50800000);
static_assert(std::all_of(items + 7, items + 23,
                          [](const AFX_DLGITEM& item) { return item.dwStyle == 0x50021000; }));
static_assert(items[23].dwStyle == 0x50020000);
static_assert(items[24].dwStyle == 0x50800000);
static_assert(items[25].dwStyle == 0x50020000 && items[26].dwStyle == 0x50020000 &&
              items[27].dwStyle == 0x50020000);
static_assert(items[28].dwStyle == 0x40000000);
static_assert(items[29].dwStyle == 0x50001003);

}  // namespace

const AFX_DLGTEMPLATE& DumpDialogTemplate() {
  return dumpDialog;
}

/*
 * Describes the main dialog as compile-time data: a list of controls, then a template that adds
 * the caption, font, size and style and takes in that list. Control styles are composed from named
 * flags, and the static assertions compare the results with literal style words, so a changed
 * dwStyle, a lost control or a renamed row label stops the build. The checks find controls by id,
 * text or icon rather than by array position, so they still hold when entries are reordered. Other
 * code reaches the template through the single accessor at the end.
 */
#include "res/ResourceTables.h"
#include "res/resource.h"

#include <algorithm>
#include <string_view>

namespace {

// BS_PUSHBUTTON is zero, so the word is 0x40000000 + 0x10000000 + 0x00010000 = 0x50010000, the
// value asserted for the buttons below.
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// This is kLabel's 0x50020000 plus 0x1000 for SS_SUNKEN.
constexpr DWORD kRowLabel = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_SUNKEN;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | WS_GROUP;

// The row labels name an item's place in its column, so they read 00 to 0f on every page.
constexpr AFX_DLGITEM RowLabel(LPCTSTR lpszText, short nRow) {
  // Row 0 lands at y = 32 and row 15 at 32 + 8 * 15 = 152; the step equals the height of 8, so the
  // labels touch without overlapping. The cast is required because short arithmetic promotes to
  // int, which brace initialization will not narrow back.
  return {.nID = IDC_STATIC,
          .lpszClass = "Static",
          .lpszText = lpszText,
          .x = 3,
          .y = static_cast<short>(32 + 8 * nRow),
          .cx = 8,
          .cy = 8,
          .dwStyle = kRowLabel};
}

// One row a control, as the resource script lists them.
// clang-format off
constexpr AFX_DLGITEM items[] = {
    {.nID = IDC_SELECT_FILE, .lpszClass = "Button", .lpszText = "ﾌｧｲﾙを選択",
     .x = 213, .y = 176, .cx = 50, .cy = 14, .dwStyle = kButton},
    {.nID = IDC_DUMP, .lpszClass = "ListBox", .lpszText = "",
     .x = 13, .y = 30, .cx = 250, .cy = 143,
     .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_MULTICOLUMN |
                LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL,
     .lpszAccessibleName = "Dump"},
    {.nID = IDC_PREV, .lpszClass = "Button", .lpszText = "＜",
     .x = 13, .y = 14, .cx = 9, .cy = 12, .dwStyle = kButton, .lpszAccessibleName = "Previous page"},
    {.nID = IDC_NEXT, .lpszClass = "Button", .lpszText = "＞",
     .x = 23, .y = 14, .cx = 9, .cy = 12, .dwStyle = kButton, .lpszAccessibleName = "Next page"},
    {.nID = ID_HELP_FINDER, .lpszClass = "Button", .lpszText = "ﾍﾙﾌﾟ",
     .x = 161, .y = 176, .cx = 50, .cy = 14, .dwStyle = kButton},
    {.nID = IDC_ADDRESS, .lpszClass = "Edit", .lpszText = "",
     .x = 88, .y = 1, .cx = 53, .cy = 14,
     .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL, .dwExStyle = WS_EX_RIGHT,
     .lpszAccessibleName = "Address"},
    {.nID = IDC_PROGRESS, .lpszClass = "msctls_progress32", .lpszText = "Progress1",
     .x = 13, .y = 211, .cx = 250, .cy = 12, .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER,
     .lpszAccessibleName = "Progress"},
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
    {.nID = IDC_ADDRESS_CAPTION, .lpszClass = "Static", .lpszText = "Address --",
     .x = 45, .y = 5, .cx = 34, .cy = 8, .dwStyle = kLabel},
    // The excerpt shows the file's own bytes, which are Shift-JIS text; every other text is UTF-8.
    {.nID = IDC_CHARS, .lpszClass = "Edit", .lpszText = "",
     .x = 88, .y = 15, .cx = 175, .cy = 14, .dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER,
     .nCodePage = CP_SJIS, .lpszAccessibleName = "Character"},
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "Character --",
     .x = 45, .y = 18, .cx = 39, .cy = 8, .dwStyle = kLabel},
    {.nID = IDC_LAST_ADDRESS, .lpszClass = "Static", .lpszText = "",
     .x = 146, .y = 4, .cx = 43, .cy = 8, .dwStyle = kLabel, .lpszAccessibleName = "Last address"},
    // A path too long for the label keeps its start and its file name.
    {.nID = IDC_PATH, .lpszClass = "Static", .lpszText = "",
     .x = 14, .y = 200, .cx = 248, .cy = 8, .dwStyle = kLabel | SS_PATHELLIPSIS, .lpszAccessibleName = "Path"},
    {.nID = IDCANCEL, .lpszClass = "Button", .lpszText = "Button2",
     .x = 189, .y = 1, .cx = 22, .cy = 11, .dwStyle = WS_CHILD},
    {.nID = IDC_STATIC, .lpszClass = "Static", .lpszText = "",
     .x = 80, .y = 175, .cx = 18, .cy = 20, .dwStyle = WS_CHILD | WS_VISIBLE | SS_ICON | SS_SUNKEN,
     .nIconID = IDR_MAINFRAME, .lpszAccessibleName = "Vemo"},
};
// clang-format on

constexpr AFX_DLGTEMPLATE dumpDialog{
    .nID = IDD_DUMP_DIALOG,
    .lpszCaption = "Vemo",
    .lpszFaceName = "ＭＳ Ｐゴシック",
    .nPointSize = 9,
    .x = 0,
    .y = 0,
    .cx = 267,
    .cy = 227,
    .dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .dwExStyle = 0,
    .items = items,
};

// Seven controls before the row labels, sixteen labels and seven after them. Adding or removing a
// control means changing this number as well.
static_assert(std::size(items) == 30);
// The style words of the resource script, checked on the entries themselves.
static_assert(dumpDialog.dwStyle == 0x80C800C0 && dumpDialog.dwExStyle == 0);
static_assert(ItemById(items, IDC_SELECT_FILE).dwStyle == 0x50010000);
// 0x50000000 is child and visible, 0x00800000 the border, 0x00100000 the scroll bar, 0x00010000
// the tab stop, and 0x1301 the four list box flags together.
static_assert(ItemById(items, IDC_DUMP).dwStyle == 0x50911301);
static_assert(ItemById(items, IDC_PREV).dwStyle == 0x50010000 &&
              ItemById(items, IDC_NEXT).dwStyle == 0x50010000 &&
              ItemById(items, ID_HELP_FINDER).dwStyle == 0x50010000);
// The address box is right-aligned.
static_assert(ItemById(items, IDC_ADDRESS).dwStyle == 0x50800084 &&
              ItemById(items, IDC_ADDRESS).dwExStyle == 0x00001000);
static_assert(ItemById(items, IDC_PROGRESS).dwStyle == 0x50800000);
// Spelled out apart from the entries on purpose: a label missing from the template makes
// StaticByText throw, which ends constant evaluation and fails the build.
constexpr std::string_view kRowLabels[] = {"00", "01", "02", "03", "04", "05", "06", "07",
                                           "08", "09", "0a", "0b", "0c", "0d", "0e", "0f"};
static_assert(std::all_of(std::begin(kRowLabels), std::end(kRowLabels), [](std::string_view text) {
  return StaticByText(items, text).dwStyle == 0x50021000;
}));
static_assert(ItemById(items, IDC_ADDRESS_CAPTION).dwStyle == 0x50020000);
// Child, visible and border only: unlike the list and the buttons, this box has no tab stop.
static_assert(ItemById(items, IDC_CHARS).dwStyle == 0x50800000);
// The "Character --" label shares IDC_STATIC with other controls, so only its text can pick it
// out; the other two have ids of their own.
static_assert(StaticByText(items, "Character --").dwStyle == 0x50020000 &&
              ItemById(items, IDC_LAST_ADDRESS).dwStyle == 0x50020000 &&
              ItemById(items, IDC_PATH).dwStyle == (0x50020000 | SS_PATHELLIPSIS));
// The cancel button is hidden.
static_assert(ItemById(items, IDCANCEL).dwStyle == 0x40000000);
// SS_ICON supplies the final 3 and SS_SUNKEN the 0x1000. StaticByText passes over entries that
// have an icon, hence the separate lookup.
static_assert(IconItem(items, IDR_MAINFRAME).dwStyle == 0x50001003);

}  // namespace

// The template is a compile-time constant, so the reference is usable even from another file's
// static initializer, and it stays valid for the whole run.
const AFX_DLGTEMPLATE& DumpDialogTemplate() {
  return dumpDialog;
}

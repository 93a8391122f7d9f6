#include "res/ResourceTables.h"
#include "res/resource.h"

namespace {
constexpr AFX_STRINGRES strings[] = {
    {IDS_ABOUTBOX, "ﾊﾞｰｼﾞｮﾝ情報(Vemo) (&A)..."},
    // The application's name, which its message boxes carry as their caption.
    {AFX_IDS_APP_TITLE, "Vemo"},
    // The go-to box's refusals, one line under its address.
    {IDS_GOTO_NOT_A_NUMBER, "ｱﾄﾞﾚｽとして読めません"},
    {IDS_GOTO_PAST_THE_END, "ﾌｧｲﾙの最後のｱﾄﾞﾚｽを越えています"},
    {IDS_GOTO_EMPTY_FILE, "ﾌｧｲﾙにﾊﾞｲﾄがありません"},
    // The find box's lines under what to find.
    {IDS_FIND_NOT_HEX, "16進のﾊﾞｲﾄとして読めません"},
    {IDS_FIND_NOT_SJIS, "Shift-JIS にない文字があります"},
    {IDS_FIND_EMPTY, "探すものがありません"},
    {IDS_FIND_NOT_FOUND, "見つかりません"},
    {IDS_FIND_SEARCHING, "検索中..."},
    // What "vemo --help" prints, and the lines that refuse a command line; a terminal's texts, so
    // in English as the manual page is.
    {IDS_USAGE,
     "Usage: vemo [Qt options] [--] [FILE]\n"
     "Show the bytes of FILE, or of a file chosen in the window, as a hex dump.\n"
     "FILE must exist: vemo never creates a file named on its command line.\n"
     "\n"
     "  --help      print this help and exit\n"
     "  --version   print the version and exit\n"
     "  --          end of options: FILE may start with '-'\n"
     "\n"
     "Qt's own options apply, such as -platform NAME, -display DISPLAY, -style STYLE.\n"
     "\n"
     "Keys: Ctrl+G goes to an address, Ctrl+F finds bytes or text and F3 the next;\n"
     "in the list, Ctrl+Home and Ctrl+End go to the first and the last byte,\n"
     "Ctrl+PageDown and Ctrl+PageUp turn the pages, Ctrl+C copies the byte and\n"
     "Ctrl+Shift+C the page.\n"
     "See the help page (the window's help button) and vemo(1).\n"},
    {IDS_BAD_OPTION, "vemo: unknown option '%s' (see 'vemo --help')\n"},
    {IDS_EXTRA_ARGUMENT, "vemo: one file only, '%s' is one more (see 'vemo --help')\n"},
};
}  // namespace

std::span<const AFX_STRINGRES> StringTable() {
  return strings;
}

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
};
}  // namespace

std::span<const AFX_STRINGRES> StringTable() {
  return strings;
}

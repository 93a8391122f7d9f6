#include "res/ResourceTables.h"
#include "res/resource.h"

namespace {
constexpr AFX_STRINGRES strings[] = {
    {IDS_ABOUTBOX, "ﾊﾞｰｼﾞｮﾝ情報(Vemo) (&A)..."},
    // The application's name, which its message boxes carry as their caption.
    {AFX_IDS_APP_TITLE, "Vemo"},
};
}  // namespace

std::span<const AFX_STRINGRES> StringTable() {
  return strings;
}

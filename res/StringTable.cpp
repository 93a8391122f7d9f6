#include "res/ResourceTables.h"
#include "res/resource.h"

namespace {
constexpr AFX_STRINGRES strings[] = {
    {IDS_ABOUTBOX, "ﾊﾞｰｼﾞｮﾝ情報(Vemo) (&A)..."},
};
}  // namespace

std::span<const AFX_STRINGRES> StringTable() {
  return strings;
}

#include "res/ResourceTables.h"

namespace {
const AFX_DLGTEMPLATE* const dialogs[] = {&AboutBoxTemplate(), &DumpDialogTemplate()};
const AFX_RESOURCES resources{dialogs, StringTable(), IconTable(), &VersionInfo()};
[[maybe_unused]] const BOOL registered = AfxSetResources(&resources);
}  // namespace

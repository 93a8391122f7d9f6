/*
 * Registers the program's dialogs, strings, icons and version during static initialisation.
 */
#include "res/ResourceTables.h"
#include "res/VersionNumbers.h"

namespace {
const AFX_DLGTEMPLATE* const dialogs[] = {&AboutBoxTemplate(), &DumpDialogTemplate(), &GoToTemplate(),
                                          &FindTemplate()};
const AFX_RESOURCES resources{dialogs, StringTable(), IconTable(), &VersionInfo(), VEMO_APP_ID};
// Must stay below the tables it registers: initialisers here run in declaration order.
[[maybe_unused]] const BOOL registered = AfxSetResources(&resources);
}  // namespace

#pragma once

#include "framework/Resources.h"

// The tables of the resource script, one file each; Resources.cpp registers them together.
[[nodiscard]] const AFX_DLGTEMPLATE& DumpDialogTemplate();  // IDD_DUMP_DIALOG
[[nodiscard]] const AFX_DLGTEMPLATE& AboutBoxTemplate();    // IDD_ABOUTBOX
[[nodiscard]] std::span<const AFX_STRINGRES> StringTable();
[[nodiscard]] std::span<const AFX_ICONRES> IconTable();
[[nodiscard]] const AFX_VERSIONINFO& VersionInfo();

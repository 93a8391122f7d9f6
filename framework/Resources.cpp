/*
 * Keeps a pointer to the registered resource set and answers lookups by id with a linear scan of
 * its tables, so the first of duplicate ids wins. Before a set is registered, every lookup gives
 * nullptr.
 */
#include "framework/Resources.h"

namespace {
// Constant-initialized, so a static initializer in the resource folder may register before or
// after this file's own initializers run.
constinit const AFX_RESOURCES* g_pResources = nullptr;
}  // namespace

// Only the pointer is stored, so the set must outlive the lookups and what they return; a later
// call replaces the earlier set.
BOOL AfxSetResources(const AFX_RESOURCES* pResources) {
  g_pResources = pResources;
  return TRUE;
}

const AFX_DLGTEMPLATE* AfxFindDialogTemplate(UINT nID) {
  if (g_pResources == nullptr) return nullptr;
  for (const AFX_DLGTEMPLATE* pTemplate : g_pResources->dialogs) {
    if (pTemplate != nullptr && pTemplate->nID == nID) return pTemplate;
  }
  return nullptr;
}

LPCTSTR AfxFindString(UINT nID) {
  if (g_pResources == nullptr) return nullptr;
  for (const AFX_STRINGRES& res : g_pResources->strings) {
    if (res.nID == nID) return res.lpszText;
  }
  return nullptr;
}

const AFX_ICONRES* AfxFindIcon(UINT nID) {
  if (g_pResources == nullptr) return nullptr;
  for (const AFX_ICONRES& res : g_pResources->icons) {
    if (res.nID == nID) return &res;
  }
  return nullptr;
}

const AFX_VERSIONINFO* AfxGetVersionInfo() {
  return g_pResources != nullptr ? g_pResources->pVersion : nullptr;
}

LPCTSTR AfxGetAppID() {
  return g_pResources != nullptr ? g_pResources->lpszAppID : nullptr;
}

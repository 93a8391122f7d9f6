#pragma once

#include "framework/AfxTypes.h"

#include <span>

// The program's resources as plain tables: dialog templates in dialog units, the string table,
// icons as XPM text images and the version record. The resource folder registers one set.

// One control of a dialog template.
struct AFX_DLGITEM {
  int nID;
  LPCTSTR lpszClass;  // "Button", "Edit", "Static", "ListBox" or "msctls_progress32"
  LPCTSTR lpszText;
  short x, y, cx, cy;  // dialog units
  DWORD dwStyle;
  DWORD dwExStyle = 0;
  UINT nIconID = 0;          // the icon an SS_ICON static shows
  UINT nCodePage = CP_UTF8;  // how the control's texts are decoded for display
  // What a screen reader calls a control that has no text; for a text label, what its text is.
  LPCTSTR lpszAccessibleName = nullptr;
};

struct AFX_DLGTEMPLATE {
  UINT nID;
  LPCTSTR lpszCaption;
  LPCTSTR lpszFaceName;
  int nPointSize;
  short x, y, cx, cy;  // dialog units
  DWORD dwStyle;
  DWORD dwExStyle;
  std::span<const AFX_DLGITEM> items;
};

struct AFX_STRINGRES {
  UINT nID;
  LPCTSTR lpszText;
};

struct AFX_ICONRES {
  UINT nID;
  std::span<const char* const> xpm;
};

struct AFX_VERSIONSTRING {
  LPCTSTR lpszName;
  LPCTSTR lpszValue;
};

struct AFX_VERSIONINFO {
  WORD fileVersion[4];
  WORD productVersion[4];
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  LPCTSTR lpszStringBlock;  // language and code page, "041104B0"
  std::span<const AFX_VERSIONSTRING> strings;
  WORD wLanguage;
  WORD wCodePage;
};

// A set may leave out any of its tables.
struct AFX_RESOURCES {
  std::span<const AFX_DLGTEMPLATE* const> dialogs = {};
  std::span<const AFX_STRINGRES> strings = {};
  std::span<const AFX_ICONRES> icons = {};
  const AFX_VERSIONINFO* pVersion = nullptr;
  // The name of the program's desktop entry, which the desktop finds its windows by; nullptr for none.
  LPCTSTR lpszAppID = nullptr;
};

// Registers the program's resources; returns TRUE so a static initializer can call it.
BOOL AfxSetResources(const AFX_RESOURCES* pResources);
[[nodiscard]] const AFX_DLGTEMPLATE* AfxFindDialogTemplate(UINT nID);
[[nodiscard]] LPCTSTR AfxFindString(UINT nID);  // nullptr when the table has no such string
[[nodiscard]] const AFX_ICONRES* AfxFindIcon(UINT nID);
[[nodiscard]] const AFX_VERSIONINFO* AfxGetVersionInfo();
[[nodiscard]] LPCTSTR AfxGetAppID();  // nullptr when the program has none

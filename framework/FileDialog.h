#pragma once

#include "framework/AfxTypes.h"
#include "framework/String.h"

class CWnd;

// The open-file dialog. The filter is "caption|pattern|...|" with the platform's pattern "*.*"
// matching every file. The user may type a name that does not exist yet. Only the open dialog is
// offered (bOpenFileDialog TRUE), and dwFlags asks for nothing Qt's dialog lacks: it has no
// read-only box to hide, and OFN_OVERWRITEPROMPT concerns saving only.
class CFileDialog {
public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;
  virtual ~CFileDialog();

  // IDOK or IDCANCEL. Owned by the application's main window when no parent is given. The first
  // dialog opens in the current directory, each later one in the folder the last file was chosen
  // from; nothing of the dialog's is kept past the program's run.
  virtual INT_PTR DoModal();
  // The full path chosen, empty after a cancel.
  [[nodiscard]] CString GetPathName() const { return m_strPathName; }

private:
  INT_PTR RunChooser();

  CString m_strDefExt;
  CString m_strFileName;
  CString m_strFilter;
  CWnd* m_pParentWnd;
  CString m_strPathName;
};

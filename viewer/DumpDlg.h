#pragma once

#include "framework/Dialog.h"
#include "framework/Edit.h"
#include "framework/File.h"
#include "framework/ListBox.h"
#include "framework/ProgressCtrl.h"
#include "res/resource.h"

inline constexpr int DUMP_PAGE_SIZE = 5000;
inline constexpr int DUMP_EXCERPT_LEN = 40;
inline constexpr UINT DUMP_TIMER_ID = 1;
inline constexpr UINT DUMP_TIMER_MS = 300;
inline constexpr int DUMP_COLUMN_WIDTH = 20;

// The main window: one page of the chosen file as hex items, the selected byte's address and the
// text that begins there.
class CDumpDlg : public CDialog {
public:
  explicit CDumpDlg(CWnd* pParent = nullptr);

  enum { IDD = IDD_DUMP_DIALOG };

  // A file named from outside the window, on the command line: opened on the first tick as a
  // chosen file is, except that a path where nothing is is refused, never created.
  CString m_strOpenPath;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnCancel() override;

  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnDestroy();
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnSelchangeDump();
  void OnGetAccNameDump(NMHDR* pNMHDR, LRESULT* pResult);
  void OnTimer(UINT nIDEvent);
  void OnPrevPage();
  void OnNextPage();
  void OnSelectFile();
  void OnGoTo();
  void OnFind(BOOL bNext);
  void OnCopyByte();
  void OnCopyPage();
  void OnDropFiles(HDROP hDropInfo);

  DECLARE_MESSAGE_MAP()

private:
  void LoadPage();
  void GoTo(LONGLONG nAddress);
  void ShowNoFile();
  void ChooseFromOutside(const CString& strPath);
  [[nodiscard]] int CharacterLength(int nItem) const;

  // Tests and benchmarks look at the state through it (tests/support/ViewerState.h).
  friend class ViewerState;

  CString m_strPath;
  BOOL m_bLoadDone = 1;  // 0 while a chosen file waits for the next tick to open it
  // Whether that tick creates the file where there is none: only for a name typed in the dialog.
  BOOL m_bMayCreate = 1;
  CFile m_file;
  CString m_strPageText;  // the page, one character per byte, NUL shown as a space
  BYTE m_byPage[DUMP_PAGE_SIZE] = {};
  char m_szPageText[DUMP_PAGE_SIZE + 1] = {};
  // Offsets are 64-bit so that files of any size page correctly.
  LONGLONG m_nPageStart = 0;
  LONGLONG m_nFileLength = 0;
  BOOL m_bLoaded = 0;  // 1 once a tick has taken up a chosen file
  // The last search, which F3 runs again from the byte after the selection.
  CString m_strFindWhat;
  BOOL m_bFindAsText = FALSE;
  CEdit m_editChars;
  CProgressCtrl m_progress;
  CListBox m_listDump;
  CEdit m_editAddress;
  HICON m_hIcon;
};

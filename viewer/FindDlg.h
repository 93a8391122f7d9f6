#pragma once

#include "framework/Dialog.h"
#include "framework/Edit.h"
#include "framework/ProgressCtrl.h"
#include "res/resource.h"

#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

inline constexpr UINT WM_FIND_PROGRESS = WM_APP + 1;  // wParam: the search, lParam: percent done
inline constexpr UINT WM_FIND_DONE = WM_APP + 2;      // wParam: the search, lParam: where, or -1

// Bytes written in hexadecimal, two digits a byte, spaces between bytes or groups free ("82 a0",
// "82a0"); nullopt for anything else, an odd digit out included.
[[nodiscard]] std::optional<std::string> ParseHexBytes(std::string_view text);

// The first place at or after nStart, before nEnd, where needle lies in the file at strPath, read
// by a file of its own; -1 for none, or when stop is asked for. Progress goes to hWndNotify as
// WM_FIND_PROGRESS with nSearch. Raises CFileException.
[[nodiscard]] LONGLONG FindInFile(const CString& strPath, LONGLONG nStart, LONGLONG nEnd,
                                  const std::string& needle, const std::stop_token& stop, HWND hWndNotify,
                                  WPARAM nSearch);

// The find box: bytes in hexadecimal or text as Shift-JIS, searched for from nStart to the end of
// the file on a thread of its own, with the window's progress bar showing how far it has come. It
// ends with OK on a hit, at m_nFound; "not found" is a line in the box; Escape and キャンセル stop
// a search that runs.
class CFindDlg : public CDialog {
public:
  CFindDlg(const CString& strPath, LONGLONG nStart, LONGLONG nFileLength, CProgressCtrl& progress,
           CWnd* pParent = nullptr);
  ~CFindDlg() override;

  enum { IDD = IDD_FIND };

  // The search the box opens with, and the one it last ran; with m_bSearchAtOnce it runs as the box
  // opens (the next hit of the last search).
  CString m_strWhat;
  BOOL m_bAsText = FALSE;
  BOOL m_bSearchAtOnce = FALSE;
  LONGLONG m_nFound = -1;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnFindAsText();
  LRESULT OnFindProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnFindDone(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

private:
  void Start(BOOL bAsText);
  void Stop();
  void Say(UINT nIDText);

  CString m_strPath;
  LONGLONG m_nStart;
  LONGLONG m_nFileLength;
  CProgressCtrl& m_progress;
  CEdit m_editWhat;
  std::jthread m_worker;
  WPARAM m_nSearch = 0;  // counts the searches, so that a stopped one's last messages are ignored
  bool m_bSearching = false;
  std::exception_ptr m_error;  // what stopped the search, set before its WM_FIND_DONE
};

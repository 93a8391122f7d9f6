#pragma once

#include "framework/CmdTarget.h"
#include "framework/String.h"

class CMenu;

// A window. Its widget is m_hWnd; the object and the widget are bound from Create or Attach until
// the widget is destroyed, which detaches the object again.
class CWnd : public CCmdTarget {
public:
  CWnd() = default;
  ~CWnd() override;

  // The object bound to the window, or a temporary wrapper that lives as long as the window.
  static CWnd* FromHandle(HWND hWnd);
  void Attach(HWND hWnd);
  HWND Detach();
  // Binds this object to child nID of pParent.
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  [[nodiscard]] HWND GetSafeHwnd() const { return m_hWnd; }

  [[nodiscard]] CWnd* GetDlgItem(int nID) const;
  [[nodiscard]] int GetDlgCtrlID() const;
  [[nodiscard]] CWnd* GetParent() const;

  // Window texts are UTF-8, except where the window's resource says another code page.
  void SetWindowText(LPCTSTR lpszString);
  [[nodiscard]] CString GetWindowText() const;
  // Tells a screen reader, at once and wherever the focus is, words about the window that the screen
  // does not show; nothing changes on the screen.
  void RaiseAccNotification(LPCTSTR lpszText);

  // Whether files dropped on the window (or on any of its controls) come to it as WM_DROPFILES, whose
  // files DragQueryFile reads.
  void DragAcceptFiles(BOOL bAccept = TRUE);

  void SetFocus();
  [[nodiscard]] static CWnd* GetFocus();
  [[nodiscard]] BOOL IsIconic() const;
  [[nodiscard]] BOOL IsWindowVisible() const;
  // FALSE also for a window that owns a modal run while the run lasts.
  [[nodiscard]] BOOL IsWindowEnabled() const;
  void GetClientRect(LPRECT lpRect) const;

  // Dispatches the message to this window now, reporting any exception that leaves its handler.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Ticks arrive as WM_TIMER with the id in wParam; timer callbacks are not supported.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD));
  BOOL KillTimer(UINT_PTR nIDEvent);

  // The window's own system menu; it opens on Alt+Space and on a right click on the background.
  // Only FALSE is offered: the menu is never reverted.
  CMenu* GetSystemMenu(BOOL bRevert);
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  void WinHelp(DWORD dwData, UINT nCmd = HELP_CONTEXT);
  BOOL DestroyWindow();

  // Asked first with each key pressed in the window or in one of its controls (pMsg->hwnd); TRUE
  // when the window has handled the key, which then goes no further.
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  // Every message to the window passes here: the message map first (WM_COMMAND through OnCmdMsg),
  // then DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;

protected:
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Passes the message being handled on to DefWindowProc.
  LRESULT Default();

  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  void OnDestroy();
  void OnTimer(UINT nIDEvent);

  DECLARE_MESSAGE_MAP()

private:
  struct Message {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  };
  Message m_current;
};

// The files of a drop: with iFile 0xFFFFFFFF, how many; else the length of file iFile's path, which
// is copied to lpszFile when it is not nullptr, cut to cch - 1 bytes and ended with NUL. A dropped
// local file is its path; anything else dropped (a link to another machine) is its address as text.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch);

// Queues the message for hWnd's window, which handles it in its own thread once control is back in
// the event loop; callable from any thread. A message to a window destroyed meanwhile is dropped.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// The UTF-8 text strText in code page nCodePage (CP_SJIS) in rOut; FALSE when one of its characters
// has no bytes there.
BOOL AfxTextToCodePage(const CString& strText, UINT nCodePage, CString& rOut);

// Puts the UTF-8 text lpszText on the desktop's clipboard, the one its paste commands (Ctrl+V)
// take from; the selection that a middle click pastes stays as it is.
void AfxSetClipboardText(LPCTSTR lpszText);

// While a key press is being translated: whether nVirtKey (VK_SHIFT, VK_CONTROL, VK_MENU) is held
// with it, as a value below 0; 0 when it is not.
[[nodiscard]] short GetKeyState(int nVirtKey);

#pragma once

#include "viewer/DumpDlg.h"

// The main window's own state, its members by their own names, for tests and benchmarks to look at,
// and to set where a case needs what no user reaches in a few steps: a page far into a huge file, a
// choice the file dialog does not return (a folder). Everything else they do through the window's
// handlers, as a user does.
class ViewerState {
public:
  explicit ViewerState(CDumpDlg& dlg)
      : m_strPath(dlg.m_strPath),
        m_bLoadDone(dlg.m_bLoadDone),
        m_file(dlg.m_file),
        m_strPageText(dlg.m_strPageText),
        m_nPageStart(dlg.m_nPageStart),
        m_nFileLength(dlg.m_nFileLength),
        m_bLoaded(dlg.m_bLoaded),
        m_editChars(dlg.m_editChars),
        m_progress(dlg.m_progress),
        m_listDump(dlg.m_listDump),
        m_editAddress(dlg.m_editAddress),
        m_hIcon(dlg.m_hIcon),
        m_dlg(dlg) {}

  // The page load itself, at m_nPageStart.
  void LoadPage() { m_dlg.LoadPage(); }

  CString& m_strPath;
  BOOL& m_bLoadDone;
  CFile& m_file;
  const CString& m_strPageText;
  LONGLONG& m_nPageStart;
  const LONGLONG& m_nFileLength;
  const BOOL& m_bLoaded;
  CEdit& m_editChars;
  CProgressCtrl& m_progress;
  CListBox& m_listDump;
  CEdit& m_editAddress;
  const HICON& m_hIcon;

private:
  CDumpDlg& m_dlg;
};

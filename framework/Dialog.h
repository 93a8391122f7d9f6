#pragma once

#include "framework/DataExchange.h"
#include "framework/Wnd.h"

class CDialog;
namespace qtport {
BOOL ShowModeless(CDialog& dlg);  // for tests and benchmarks: framework/qt/Modeless.h
}  // namespace qtport

// A dialog built from a template of the resources.
class CDialog : public CWnd {
public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Creates the window, runs OnInitDialog, and returns the result given to EndDialog. A dialog with
  // no parent is owned by the application's main window. While it runs the owner takes no input and
  // its IsWindowEnabled answers FALSE, but it is drawn as before.
  virtual INT_PTR DoModal();
  // Ends the dialog with nResult, which is not -1.
  void EndDialog(int nResult);

  // Runs the data exchange; on TRUE the first tab stop gets the focus.
  virtual BOOL OnInitDialog();
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  // Commands the dialog's map does not handle go on to the application.
  BOOL OnCmdMsg(UINT nID, UINT nCode) override;

protected:
  // The close box and Close cancel the dialog; painting is the dialog window's own.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual void OnOK();
  virtual void OnCancel();

  DECLARE_MESSAGE_MAP()

private:
  friend BOOL qtport::ShowModeless(CDialog& dlg);

  BOOL CreateFromTemplate(HWND hWndOwner);
  // Runs OnInitDialog, then shows and focuses the dialog unless it has ended already. It is centred
  // as it shows (CreateFromTemplate saw to that).
  BOOL InitAndShow();

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
  int m_nResult = -1;
};

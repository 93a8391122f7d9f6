#pragma once

// Private to the layer: the one way a window runs modally, for dialogs, the file dialog and message
// boxes alike. Included only by the layer's .cpp files.

#include <QDialog>
#include <QPointer>

class CWnd;

namespace qtport {

// The window that owns a modal run: pParentWnd's window when one is given; otherwise the main
// window pMainWnd (unless that is pSelf, the dialog about to run), or the active window when there
// is no main window, and in their place the modal window already up over them, so that a box raised
// under a dialog shows over that dialog.
[[nodiscard]] QWidget* ModalOwnerWindow(CWnd* pParentWnd, const CWnd* pMainWnd, const CWnd* pSelf = nullptr);

// One modal run of dialog over pOwner. Qt's application modality keeps input from every other window
// while it lasts; the owner stays enabled, so it is drawn as it was, not greyed (CWnd's
// IsWindowEnabled still answers FALSE for it meanwhile). Afterwards the owner is the active window
// again, and the toolkit gives its focus back to the control it was last on. Where a Wayland compositor gives
// the keyboard to the blocked owner on a click and keeps it there, the dialog is shown anew within the same
// run.
class ModalRun {
public:
  // Makes dialog application-modal; call before the dialog is first shown.
  ModalRun(QDialog& dialog, QWidget* pOwner);
  ModalRun(const ModalRun&) = delete;
  ModalRun& operator=(const ModalRun&) = delete;
  ~ModalRun();

  // Shows the dialog if it is not shown yet and runs it until it ends; returns its result.
  int Exec();

private:
  QDialog& m_dialog;
  QPointer<QWidget> m_pOwner;
  QPointer<QObject> m_pOwnerWatch;
  bool m_bShowAgain = false;
};

}  // namespace qtport

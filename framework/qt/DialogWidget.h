#pragma once

// Private to the layer: the dialog window on the toolkit's side. Included only by the layer's .cpp
// files and by tests.

#include "framework/AfxTypes.h"

#include <QDialog>

class CWnd;
class QKeyEvent;

namespace qtport {

// A dialog's widget. It never closes itself: the keyboard, the close box and the toolkit's accept
// and reject become the dialog's commands, and only EndDialog ends it.
class DialogWidget final : public QDialog {
  Q_OBJECT

public:
  explicit DialogWidget(QWidget* pOwner);

  // The toolkit's own painting of the paint event being handled, if any.
  void DefaultPaint();

  void accept() override;
  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* pEvent) override;
  void closeEvent(QCloseEvent* pEvent) override;
  void resizeEvent(QResizeEvent* pEvent) override;
  void paintEvent(QPaintEvent* pEvent) override;
  void contextMenuEvent(QContextMenuEvent* pEvent) override;
  void childEvent(QChildEvent* pEvent) override;
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
  void dragEnterEvent(QDragEnterEvent* pEvent) override;
  void dragMoveEvent(QDragMoveEvent* pEvent) override;
  void dropEvent(QDropEvent* pEvent) override;

private:
  void SendCommand(int nID);
  // Offers a key pressed in pTarget (the dialog or one of its controls) to the dialog's object
  // first; true when it took the key.
  bool TranslateKey(QWidget* pTarget, const QKeyEvent* pEvent);
  // Opens the system menu where Alt+Space opens it: at the top left of the client area.
  void TrackSystemMenuFromKeyboard();
  void TrackSystemMenuAt(const QPoint& globalPos);

  QPaintEvent* m_pPaintEvent = nullptr;
};

}  // namespace qtport

#pragma once

// Private to the layer: the widgets of the edit box and the progress bar.

#include "AfxTypes.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

class AfxEdit final : public QLineEdit {
  Q_OBJECT

public:
  AfxEdit(DWORD dwStyle, QWidget* pParent);

  // nEnd -1 means the end of the text; the caret goes to nEnd.
  void SetSel(int nStart, int nEnd);
  // Replaces the selection, leaving the caret after the new text.
  void ReplaceSel(const QString& text, bool bCanUndo);
  [[nodiscard]] bool IsAutoScroll() const { return m_bAutoScroll; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool m_bAutoScroll;
};

// Draws at most once a display frame, always ending with the last position: a page sets the
// position thousands of times within one handler, and drawing each would cost more than the page.
class AfxProgressBar final : public QProgressBar {
  Q_OBJECT

public:
  explicit AfxProgressBar(QWidget* pParent);

  int SetPos(int nPos);  // returns the previous position
  [[nodiscard]] int GetPos() const { return m_nPos; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void Draw(bool bNow);
  [[nodiscard]] qint64 FrameNanoseconds() const;

  int m_nPos = 0;
  int m_nPaints = 0;
  qint64 m_nsFrame = 0;
  QElapsedTimer m_sinceDraw;
  QTimer m_deferred;
};

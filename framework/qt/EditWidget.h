#pragma once

// Private to the layer: the edit box's widget.

#include "framework/AfxTypes.h"

#include <QLineEdit>

namespace qtport {

class EditWidget final : public QLineEdit {
  Q_OBJECT

public:
  EditWidget(DWORD dwStyle, QWidget* pParent);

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

}  // namespace qtport

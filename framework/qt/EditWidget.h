#pragma once

// Private to the layer: the edit box's widget.

#include "framework/AfxTypes.h"
#include "framework/Resources.h"

#include <QLineEdit>

namespace qtport {

class EditWidget final : public QLineEdit {
  Q_OBJECT

public:
  EditWidget(DWORD dwStyle, DWORD dwExStyle, QWidget* pParent);

  // nEnd -1 means the end of the text; the caret goes to nEnd.
  void SetSel(int nStart, int nEnd);
  // Replaces the selection, leaving the caret after the new text.
  void ReplaceSel(const QString& text, bool bCanUndo);
  [[nodiscard]] bool IsAutoScroll() const { return m_bAutoScroll; }
  // Where the character at nOffset is drawn, in the box's coordinates; empty past the text.
  [[nodiscard]] QRect CharacterRect(int nOffset) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // For a box that does not scroll: a line as long as the text, so the text never scrolls.
  void UpdateLine();
  [[nodiscard]] QRect ContentsRect() const;

  bool m_bAutoScroll;
  QString m_strPreedit;  // the input method's composition, which the line must make room for too
};

// The edit box's widget for a template item, created as a child of pParent with the item's style
// honoured and its record made. The dialog builder places it and applies what every control takes
// from its item.
[[nodiscard]] QWidget* CreateEdit(const AFX_DLGITEM& item, QWidget* pParent);

}  // namespace qtport

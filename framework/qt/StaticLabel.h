#pragma once

// Private to the layer: the static control's widget, a text label or an icon.

#include "framework/Resources.h"
#include "framework/String.h"

#include <QLabel>

namespace qtport {

// A text label that shows its whole text. The dialog font's stand-in is wider than the face the
// templates were laid out for (its digits especially), so a text that would be cut off at the
// label's edge is drawn narrower instead; with SS_PATHELLIPSIS it loses characters from its middle
// instead, keeping its start and the name after the last '/', and shows the whole in its tooltip.
// A label never obeys what its text holds: control characters, direction controls and '&' are
// shown as characters (AfxEscapeText), and a screen reader reads the same whole text.
class StaticLabel final : public QLabel {
  Q_OBJECT

public:
  StaticLabel(DWORD dwStyle, QWidget* pParent);

  // The text as the program gave it, in nCodePage, and as GetWindowText returns it. Its bytes are
  // written out from the bytes themselves, so that one that forms no character shows as itself.
  void SetWindowText(const CString& strText, UINT nCodePage);
  [[nodiscard]] const CString& WindowText() const { return m_strText; }
  // What is drawn: the shown text, or, where it does not fit a path label, its shortened form.
  [[nodiscard]] QString DrawnText() const;
  // Where the character of text() at nOffset is drawn, in the label's coordinates; empty past the
  // text, and the whole text's place for a path label drawn shortened.
  [[nodiscard]] QRect CharacterRect(int nOffset) const;

protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void resizeEvent(QResizeEvent* pEvent) override;
  void changeEvent(QEvent* pEvent) override;

private:
  void UpdateToolTip();

  DWORD m_dwStyle;
  CString m_strText;  // UTF-8, or the bytes as given
};

// The static control's widget for a template item, created as a child of pParent with the item's
// style honoured and its record made. The dialog builder places it and applies what every control takes
// from its item.
[[nodiscard]] QWidget* CreateStatic(const AFX_DLGITEM& item, QWidget* pParent);

}  // namespace qtport

#pragma once

// What the tests read off the layer's widgets, and how failures print the toolkit's values.

#include "framework/Wnd.h"

#include <QDialog>
#include <QString>

#include <ostream>

// Failures print texts as text.
inline void PrintTo(const QString& str, std::ostream* pOut) {
  *pOut << '"' << str.toStdString() << '"';
}

// The result a dialog shown modeless was ended with (EndDialog hides it), or -1 while it is up.
[[nodiscard]] inline int DialogResult(const CWnd& dlg) {
  const auto* pDialog = qobject_cast<const QDialog*>(dlg.GetSafeHwnd());
  return pDialog == nullptr || pDialog->isVisible() ? -1 : pDialog->result();
}

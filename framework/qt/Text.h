#pragma once

// Private to the layer: the one seam between the program's 8-bit texts and the toolkit's.

#include "framework/String.h"

#include <QString>

namespace qtport {

// UTF-8 for CP_UTF8; code page 932 (Shift-JIS) for CP_SJIS, where a byte that forms no character is
// drawn as one replacement character.
[[nodiscard]] QString ToQString(const CString& str, UINT nCodePage = CP_UTF8);
[[nodiscard]] CString FromQString(const QString& str);

}  // namespace qtport

#pragma once

// Private to the layer: the style's standard icons as the file dialog shows them.

#include <QIcon>
#include <QStyle>

namespace qtport {

// The style's icon `which` at nSize pixels, made once for the process. The toolkit keeps each pixmap
// it draws of an icon in its pixmap cache, under a key of that icon's own, so an icon made afresh for
// each dialog would add to the cache with each one; and the style's own icon holds each size it comes
// in, up to 128 pixels, where one is drawn.
[[nodiscard]] const QIcon& StyleIcon(QStyle::StandardPixmap which, int nSize);

}  // namespace qtport

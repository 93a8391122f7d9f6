/*
 * Caches one icon per pixmap and size in a static map, whose references stay valid as entries are
 * added.
 */
#include "framework/qt/StyleIcon.h"

#include <QApplication>

#include <map>
#include <utility>

namespace qtport {

const QIcon& StyleIcon(QStyle::StandardPixmap which, int nSize) {
  static std::map<std::pair<QStyle::StandardPixmap, int>, QIcon> icons;
  const auto [it, bNew] = icons.try_emplace({which, nSize});
  if (bNew) {
    const QIcon full = QApplication::style()->standardIcon(which);
    // A null icon leaves the entry empty, and it is not asked for again.
    if (!full.isNull()) {
      it->second = QIcon(full.pixmap(QSize(nSize, nSize), qApp->devicePixelRatio()));
    }
  }
  return it->second;
}

}  // namespace qtport

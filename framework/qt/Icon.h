#pragma once

// Private to the layer: what an icon is on the toolkit's side.

#include "framework/AfxTypes.h"

#include <QPixmap>

namespace qtport {

// What an HICON points at: an icon of the resources, loaded once by CWinApp::LoadIcon and kept for
// the process.
struct IconData {
  UINT nID;
  QPixmap pixmap;
};

}  // namespace qtport

/*
 * Pairs icon ids with their XPM image data and exposes the table as a span.
 */
#include "res/ResourceTables.h"
#include "res/resource.h"

#include "res/icons/about.xpm"
#include "res/icons/mainframe.xpm"

namespace {
const AFX_ICONRES icons[] = {
    {IDR_MAINFRAME, mainframe_xpm},
    {IDI_ABOUT, about_xpm},
};
}  // namespace

std::span<const AFX_ICONRES> IconTable() {
  return icons;
}

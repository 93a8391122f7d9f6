/*
 * Turns XPM icons of the resources into pixmaps, cached by id, and gives one to the toolkit as its
 * window icon. SetApplicationIcon goes through LoadIcon and so shares the cache; the resources
 * must be registered by then.
 */
#include "framework/qt/AppIcon.h"

#include "framework/Resources.h"
#include "framework/WinApp.h"
#include "framework/qt/Icon.h"

#include <QApplication>
#include <QIcon>

#include <map>
#include <memory>

namespace {

// Handles stay valid until the process ends: windows keep them without owning them.
std::map<UINT, std::unique_ptr<qtport::IconData>>& LoadedIcons() {
  // Never deleted, so no pixmap is destroyed at exit after the application object is gone.
  static auto* pIcons = new std::map<UINT, std::unique_ptr<qtport::IconData>>;
  return *pIcons;
}

constexpr UINT kProgramIcon = 128;

}  // namespace

HICON CWinApp::LoadIcon(UINT nIDResource) const {
  auto& icons = LoadedIcons();
  if (auto it = icons.find(nIDResource); it != icons.end()) return it->second.get();
  const AFX_ICONRES* pRes = AfxFindIcon(nIDResource);
  if (pRes == nullptr || pRes->xpm.empty()) return nullptr;
  QPixmap pixmap(pRes->xpm.data());
  // A failure is not cached; the next call tries again.
  if (pixmap.isNull()) return nullptr;
  auto pData = std::make_unique<qtport::IconData>(qtport::IconData{nIDResource, std::move(pixmap)});
  // The handle points at the heap object, so it stays valid as the map grows.
  return icons.emplace(nIDResource, std::move(pData)).first->second.get();
}

void qtport::SetApplicationIcon() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  if (CWinApp* pApp = AfxGetApp()) {
    if (HICON hIcon = pApp->LoadIcon(kProgramIcon)) QApplication::setWindowIcon(QIcon(hIcon->pixmap));
  }
}

#include "framework/FileDialog.h"

#include "framework/WinApp.h"
#include "framework/qt/DialogUnits.h"
#include "framework/qt/FileChooser.h"
#include "framework/qt/Modal.h"
#include "framework/qt/Text.h"
#include "framework/qt/WindowPlacement.h"

#include <QPixmapCache>
#include <QStringList>

#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include <optional>

namespace {

// The folder the last file was chosen from, and the current directory then. The platform's dialog
// made the chosen folder the current directory, where the next one opens; this one leaves the
// process's directory alone (a directory in use keeps its file system from being unmounted) and
// opens there instead, unless the directory has been changed since. Kept for the run only.
std::string g_strLastFolder;
std::string g_strCurrentThen;

// The current directory in its own bytes, whatever their encoding.
std::string CurrentFolder() {
  std::string folder(PATH_MAX, '\0');
  if (::getcwd(folder.data(), folder.size()) == nullptr) {
    return "/";
  }
  folder.resize(std::strlen(folder.c_str()));
  return folder;
}

struct NameFilter {
  QString caption;
  QStringList patterns;
};

// "caption|pattern|caption|pattern||" as the type box's entries. A pattern of several parts is
// separated by ';'.
QList<NameFilter> NameFilters(const CString& strFilter) {
  QList<NameFilter> filters;
  const QStringList parts = qtport::ToQString(strFilter).split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& caption = parts.at(i);
    if (caption.isEmpty()) {
      break;  // the "||" that ends the list
    }
    QStringList patterns;
    for (const QString& pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString trimmed = pattern.trimmed();
      // The platform's "*.*" matches every name, also one without a dot; here that is "*".
      patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
    }
    if (patterns.isEmpty()) {
      patterns << QStringLiteral("*");
    }
    filters.append({caption, patterns});
  }
  return filters;
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD /*dwFlags*/,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_strDefExt(lpszDefExt != nullptr ? lpszDefExt : ""),
      m_strFileName(lpszFileName != nullptr ? lpszFileName : ""),
      m_strFilter(lpszFilter != nullptr ? lpszFilter : ""),
      m_pParentWnd(pParentWnd) {
  ASSERT(bOpenFileDialog);
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
  m_strPathName.Empty();
  const INT_PTR nResult = RunChooser();
  // What the toolkit's pixmap cache keeps of the dialog (its combo boxes and scroll bars as the style
  // drew them, its icons at their size) is for a window that is gone; the main window's few are drawn
  // again as it next paints.
  QPixmapCache::clear();
  // What the dialog held (its window's image, a big folder's names) was freed as it went; give the
  // pages back to the system now, rather than keep them for a next run that may never come.
  ::malloc_trim(0);
  return nResult;
}

INT_PTR CFileDialog::RunChooser() {
  QWidget* pOwnerWidget = qtport::ModalOwnerWindow(m_pParentWnd, AfxGetMainWnd());
  // A window does not inherit its owner's font; the dialog speaks like the window it opens over,
  // from its first layout on: its widgets are made as it is constructed.
  const QFont font = pOwnerWidget != nullptr ? pOwnerWidget->font() : qtport::DefaultDialogFont();
  std::optional<qtport::WindowFontScope> fontScope(std::in_place, font);
  qtport::FileChooser dlg(pOwnerWidget);
  qtport::ModalRun run(dlg, pOwnerWidget);
  dlg.setFont(font);
  fontScope.reset();

  QStringList captions;
  QList<QStringList> patterns;
  for (const auto& [caption, filterPatterns] : NameFilters(m_strFilter)) {
    captions << caption;
    patterns << filterPatterns;
  }
  dlg.SetNameFilters(captions, patterns);
  if (!m_strDefExt.IsEmpty()) {
    QString suffix = qtport::ToQString(m_strDefExt);
    if (suffix.startsWith(QLatin1Char('.'))) {
      suffix.remove(0, 1);
    }
    dlg.SetDefaultSuffix(suffix);
  }
  if (!m_strFileName.IsEmpty()) {
    dlg.SetFileName(qtport::ToQString(m_strFileName));
  }
  // The first run starts in the current directory, each later one where the last file was chosen from.
  const std::string current = CurrentFolder();
  dlg.SetFolder(!g_strLastFolder.empty() && current == g_strCurrentThen ? g_strLastFolder : current);

  // Centred on the window it opens over, as the layer's own dialogs are, and never larger than the
  // screen.
  qtport::PlaceWindow(&dlg, pOwnerWidget);

  if (run.Exec() != QDialog::Accepted || dlg.ChosenPath().empty()) {
    return IDCANCEL;
  }
  m_strPathName = CString(std::string_view(dlg.ChosenPath()));
  if (!dlg.ChosenFolder().empty()) {
    g_strLastFolder = dlg.ChosenFolder();
    g_strCurrentThen = current;
  }
  return IDOK;
}

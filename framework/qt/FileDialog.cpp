#include "framework/FileDialog.h"

#include "framework/WinApp.h"
#include "framework/qt/DialogUnits.h"
#include "framework/qt/Modal.h"
#include "framework/qt/Text.h"
#include "framework/qt/WindowPlacement.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QStringList>

#include <optional>

namespace {

// "caption|pattern|caption|pattern||" as Qt's name filters. Each entry keeps its caption on screen
// (HideNameFilterDetails strips the pattern list we add behind it). A pattern of several parts is
// separated by ';' in the platform's filter and by spaces in Qt's.
QStringList NameFilters(const CString& strFilter) {
  QStringList filters;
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
    filters << caption + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

// Icons and type names from an entry's name and kind alone. Qt's own provider asks the MIME database,
// which reads the first bytes of any file whose name does not tell its type: on the user-interface
// thread, for each file of every folder listed or typed, and with no end on one that waits, such as
// the kernel's log.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
  using QFileIconProvider::icon;

  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) {
      return icon(Drive);
    }
    if (info.isDir()) {
      return icon(Folder);
    }
    const QIcon themed = QIcon::fromTheme(MimeTypeOf(info).iconName());
    return themed.isNull() ? icon(File) : themed;
  }

  QString type(const QFileInfo& info) const override {
    if (info.isRoot()) {
      return QGuiApplication::translate("QAbstractFileIconProvider", "Drive");
    }
    if (info.isDir()) {
      return QGuiApplication::translate("QAbstractFileIconProvider", "Folder");
    }
    const QMimeType mimeType = MimeTypeOf(info);
    return mimeType.comment().isEmpty() ? mimeType.name() : mimeType.comment();
  }

private:
  QMimeType MimeTypeOf(const QFileInfo& info) const {
    return m_mimeDatabase.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  }

  QMimeDatabase m_mimeDatabase;
};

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

  QWidget* pOwnerWidget = qtport::ModalOwnerWindow(m_pParentWnd, AfxGetMainWnd());
  // A window does not inherit its owner's font; the dialog speaks like the window it opens over,
  // from its first layout on: Qt makes the dialog's widgets as it constructs it (or when it is told
  // to use its own, below).
  const QFont font = pOwnerWidget != nullptr ? pOwnerWidget->font() : qtport::DefaultDialogFont();
  std::optional<qtport::WindowFontScope> fontScope(std::in_place, font);
  NameOnlyIconProvider iconProvider;  // outlives the dialog, which does not own it
  QFileDialog dlg(pOwnerWidget);
  dlg.setIconProvider(&iconProvider);
  // Qt's own dialog: the desktop's would bring its own fonts, texts and remembered folders.
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setOption(QFileDialog::HideNameFilterDetails, true);
  qtport::ModalRun run(dlg, pOwnerWidget);
  dlg.setFont(font);
  // The list of completions under the name box is a window of its own, which inherits nothing.
  if (auto* pName = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      pName != nullptr && pName->completer() != nullptr) {
    pName->completer()->popup()->setFont(font);
  }
  fontScope.reset();

  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  // Without a must-exist flag the open dialog takes a name that does not exist yet.
  dlg.setFileMode(QFileDialog::AnyFile);

  // Each run starts afresh in the current directory, whatever the dialog saw before.
  dlg.setHistory({});
  dlg.setDirectory(QDir::currentPath());

  if (!m_strDefExt.IsEmpty()) {
    QString suffix = qtport::ToQString(m_strDefExt);
    if (suffix.startsWith(QLatin1Char('.'))) {
      suffix.remove(0, 1);
    }
    dlg.setDefaultSuffix(suffix);
  }
  const QStringList filters = NameFilters(m_strFilter);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
  }
  if (!m_strFileName.IsEmpty()) {
    dlg.selectFile(qtport::ToQString(m_strFileName));
  }

  // Centred on the window it opens over, as the layer's own dialogs are, and never larger than the
  // screen: Qt's own centring leaves a dialog bigger than the screen (a large scale factor) with its
  // buttons off the screen.
  qtport::PlaceWindow(&dlg, pOwnerWidget);

  if (run.Exec() != QDialog::Accepted) {
    return IDCANCEL;
  }
  const QStringList files = dlg.selectedFiles();
  if (files.isEmpty()) {
    return IDCANCEL;
  }
  m_strPathName = qtport::FromQString(QDir::cleanPath(files.first()));
  return IDOK;
}

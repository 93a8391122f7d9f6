#include "framework/qt/FileChooser.h"

#include "framework/qt/FolderListing.h"
#include "framework/qt/FolderModel.h"
#include "framework/qt/StyleIcon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QToolButton>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace qtport {

namespace {

// How long a lookup of a typed path is waited for before the dialog goes on without it: the common
// case answers within it, and the window is never held up for longer.
constexpr auto kLookupWait = std::chrono::milliseconds(50);
constexpr int kMostCompletions = 200;

QString Tr(const char* pszText) {
  return QCoreApplication::translate("QFileDialog", pszText);
}

std::string Join(const std::string& strFolder, const std::string& strName) {
  return strFolder + (strFolder == "/" ? "" : "/") + strName;
}

// A path copied from a terminal or a file ends in a line break, which no one means as part of a name.
QString WithoutLineBreak(QString str) {
  while (str.endsWith(QLatin1Char('\n')) || str.endsWith(QLatin1Char('\r'))) {
    str.chop(1);
  }
  return str;
}

// "~" and "~/..." are the user's home, as in a shell.
std::string ExpandTilde(const std::string& strTyped) {
  if (strTyped != "~" && strTyped.rfind("~/", 0) != 0) {
    return strTyped;
  }
  const char* pszHome = std::getenv("HOME");
  return (pszHome != nullptr ? std::string(pszHome) : std::string()) + strTyped.substr(1);
}

// The list goes up a folder on Backspace, as the toolkit's does.
class FolderListView final : public QListView {
public:
  using QListView::QListView;
  std::function<void()> onBack;

protected:
  void keyPressEvent(QKeyEvent* pEvent) override {
    if (pEvent->key() == Qt::Key_Backspace && pEvent->modifiers() == Qt::NoModifier && onBack) {
      onBack();
      return;
    }
    QListView::keyPressEvent(pEvent);
  }
};

}  // namespace

FileChooser::FileChooser(QWidget* pParent)
    : QDialog(pParent),
      m_pMailbox(std::make_shared<Mailbox>(this)),
      m_pModel(new FolderModel(this)),
      m_pOtherFolder(new FolderModel(this)),
      m_pLookIn(new QComboBox(this)),
      m_pToParent(new QToolButton(this)),
      m_pList(new FolderListView(this)),
      m_pName(new QLineEdit(this)),
      m_pTypes(new QComboBox(this)),
      m_pOpen(nullptr),
      m_pCompleter(new QCompleter(this)),
      m_pCompletions(new QStringListModel(this)) {
  setWindowTitle(Tr("Open"));
  setSizeGripEnabled(true);

  m_pLookIn->setObjectName(QStringLiteral("lookInCombo"));
  m_pToParent->setObjectName(QStringLiteral("toParentButton"));
  m_pToParent->setIcon(StyleIcon(QStyle::SP_FileDialogToParent, m_pToParent->iconSize().width()));
  m_pToParent->setToolTip(Tr("Parent Directory"));
  m_pToParent->setAccessibleName(Tr("Parent Directory"));
  m_pToParent->setAutoRaise(true);

  auto* pList = static_cast<FolderListView*>(m_pList);
  pList->onBack = [this] { ToParent(); };
  m_pList->setObjectName(QStringLiteral("listView"));
  m_pList->setAccessibleName(Tr("Files"));
  m_pList->setModel(m_pModel);
  m_pList->setViewMode(QListView::ListMode);
  m_pList->setFlow(QListView::TopToBottom);
  m_pList->setWrapping(true);
  m_pList->setResizeMode(QListView::Adjust);
  // A big folder is laid out a part at a time between events, so the window keeps answering.
  m_pList->setLayoutMode(QListView::Batched);
  m_pList->setBatchSize(500);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pList->setTextElideMode(Qt::ElideMiddle);

  m_pName->setObjectName(QStringLiteral("fileNameEdit"));
  m_pTypes->setObjectName(QStringLiteral("fileTypeCombo"));
  m_pTypes->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  auto* pButtons = new QDialogButtonBox(Qt::Vertical, this);
  pButtons->setObjectName(QStringLiteral("buttonBox"));
  m_pOpen = pButtons->addButton(QDialogButtonBox::Open);
  m_pOpen->setText(Tr("&Open"));
  QPushButton* pCancel = pButtons->addButton(QDialogButtonBox::Cancel);
  // The buttons have icons where the desktop's style gives them some (X11 without a desktop does):
  // the same ones each run.
  if (!m_pOpen->icon().isNull()) {
    m_pOpen->setIcon(StyleIcon(QStyle::SP_DialogOpenButton, m_pOpen->iconSize().width()));
  }
  if (!pCancel->icon().isNull()) {
    pCancel->setIcon(StyleIcon(QStyle::SP_DialogCancelButton, pCancel->iconSize().width()));
  }
  connect(pButtons, &QDialogButtonBox::accepted, this, &FileChooser::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &FileChooser::reject);

  auto* pLookInLabel = new QLabel(Tr("Look in:"), this);
  pLookInLabel->setBuddy(m_pLookIn);
  auto* pNameLabel = new QLabel(Tr("File &name:"), this);
  pNameLabel->setBuddy(m_pName);
  auto* pTypesLabel = new QLabel(Tr("Files of type:"), this);
  pTypesLabel->setBuddy(m_pTypes);

  auto* pGrid = new QGridLayout(this);
  pGrid->addWidget(pLookInLabel, 0, 0);
  auto* pTop = new QHBoxLayout;
  pTop->addWidget(m_pLookIn, 1);
  pTop->addWidget(m_pToParent);
  pGrid->addLayout(pTop, 0, 1, 1, 2);
  pGrid->addWidget(m_pList, 1, 0, 1, 3);
  pGrid->addWidget(pNameLabel, 2, 0);
  pGrid->addWidget(m_pName, 2, 1);
  pGrid->addWidget(pTypesLabel, 3, 0);
  pGrid->addWidget(m_pTypes, 3, 1);
  pGrid->addWidget(pButtons, 2, 2, 2, 1);
  pGrid->setRowStretch(1, 1);
  pGrid->setColumnStretch(1, 1);

  m_pCompleter->setModel(m_pCompletions);
  m_pCompleter->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  m_pCompleter->setCaseSensitivity(Qt::CaseInsensitive);
  m_pCompleter->setWidget(m_pName);
  connect(m_pCompleter, qOverload<const QString&>(&QCompleter::activated), m_pName, &QLineEdit::setText);
  connect(m_pCompleter, qOverload<const QString&>(&QCompleter::highlighted), m_pName, &QLineEdit::setText);
  connect(m_pName, &QLineEdit::textEdited, this, &FileChooser::Complete);
  // Enter in the name box opens what it names, also while its completions are shown.
  connect(m_pName, &QLineEdit::returnPressed, this, &FileChooser::accept);

  connect(m_pList, &QAbstractItemView::activated, this, &FileChooser::Activate);
  connect(m_pList->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) { CurrentChanged(index); });
  connect(m_pTypes, qOverload<int>(&QComboBox::activated), this, &FileChooser::ApplyTypeFilter);
  connect(m_pToParent, &QToolButton::clicked, this, &FileChooser::ToParent);
  connect(m_pLookIn, qOverload<int>(&QComboBox::activated), this,
          [this](int nIndex) { SetFolder(m_pLookIn->itemData(nIndex).toByteArray().toStdString()); });
  connect(m_pModel, &FolderModel::FolderRead, this, [this] { m_pList->viewport()->unsetCursor(); });
  connect(m_pOtherFolder, &FolderModel::FolderRead, this, [this] {
    if (m_pName->hasFocus()) {
      Complete(m_pName->text());
    }
  });

  setTabOrder(m_pName, m_pTypes);
  m_pName->setFocus();

  const QFontMetrics metrics(font());
  resize(metrics.averageCharWidth() * 84, metrics.height() * 24);
}

FileChooser::~FileChooser() {
  // Lookups in flight finish on their own, unanswered.
  m_pMailbox->Close();
}

void FileChooser::changeEvent(QEvent* pEvent) {
  // The list of completions is a window of its own, which inherits nothing.
  if (pEvent->type() == QEvent::FontChange) {
    m_pCompleter->popup()->setFont(font());
  }
  QDialog::changeEvent(pEvent);
}

void FileChooser::SetNameFilters(const QStringList& captions, const QList<QStringList>& patterns) {
  m_pTypes->clear();
  m_pTypes->addItems(captions);
  m_typePatterns = patterns;
  ApplyTypeFilter(0);
}

void FileChooser::ApplyTypeFilter(int nIndex) {
  std::vector<std::string> patterns;
  if (nIndex >= 0 && nIndex < m_typePatterns.size()) {
    for (const QString& pattern : m_typePatterns.at(nIndex)) {
      patterns.push_back(pattern.toStdString());
    }
  }
  m_pModel->SetNameFilters(patterns);
}

void FileChooser::SetFolder(const std::string& strFolder) {
  DropLookup();
  m_pList->viewport()->setCursor(Qt::BusyCursor);
  m_pModel->SetFolder(strFolder);
  ShowFolder();
}

void FileChooser::SetFileName(const QString& strName) const {
  m_pName->setText(strName);
}

void FileChooser::ShowFolder() {
  // The folder and the folders above it, to go up to at once.
  const std::string& folder = m_pModel->Folder();
  m_pLookIn->clear();
  for (std::size_t at = 0; at != std::string::npos; at = folder.find('/', at + 1)) {
    const std::string above = at == 0 ? "/" : folder.substr(0, at);
    m_pLookIn->addItem(ShownName(above), QByteArray::fromStdString(above));
  }
  if (folder != "/") {
    m_pLookIn->addItem(ShownName(folder), QByteArray::fromStdString(folder));
  }
  m_pLookIn->setCurrentIndex(m_pLookIn->count() - 1);
  m_pToParent->setEnabled(folder != "/");
}

void FileChooser::ToParent() {
  const std::string& folder = m_pModel->Folder();
  const std::size_t slash = folder.rfind('/');
  if (folder != "/" && slash != std::string::npos) {
    SetFolder(slash == 0 ? "/" : folder.substr(0, slash));
  }
}

void FileChooser::accept() {
  if (!isVisible()) {
    return;
  }
  DropLookup();
  m_pCompleter->popup()->hide();
  const QString text = WithoutLineBreak(m_pName->text());
  if (text.isEmpty()) {
    if (m_pList->currentIndex().isValid()) {
      Activate(m_pList->currentIndex());
    }
    return;
  }
  const std::string typed = ExpandTilde(TypedName(text));
  const std::size_t slash = typed.rfind('/');
  const std::string last = typed.substr(slash == std::string::npos ? 0 : slash + 1);
  if (last.find_first_of("*?") != std::string::npos) {
    // A pattern filters the list, in the folder it names.
    m_pModel->SetNameFilters({last});
    m_pName->setText(ShownName(last));
    if (slash != std::string::npos) {
      Resolve(typed.substr(0, slash + 1));
    }
    return;
  }
  // A file listed here is taken as listed, without asking the file system again.
  if (const int nRow = slash == std::string::npos ? m_pModel->RowOf(typed) : -1;
      nRow >= 0 && m_pModel->KindAt(nRow) == EntryKind::File) {
    Choose(Join(m_pModel->Folder(), typed), m_pModel->Folder());
    return;
  }
  Resolve(typed);
}

void FileChooser::Resolve(const std::string& strTyped) {
  struct Outcome {
    std::mutex mutex;
    std::condition_variable done;
    bool bDone = false;
    ResolvedPath resolved;
  };
  const int nLookup = ++m_nLastLookup;
  m_nResolving = nLookup;
  auto pOutcome = std::make_shared<Outcome>();
  RunDetached([pOutcome, pMailbox = m_pMailbox, strBase = m_pModel->Folder(), strTyped, nLookup, this] {
    ResolvedPath resolved = ResolvePath(strBase, strTyped);
    {
      std::lock_guard lock(pOutcome->mutex);
      pOutcome->resolved = resolved;
      pOutcome->bDone = true;
    }
    pOutcome->done.notify_one();
    pMailbox->Post([this, nLookup, resolved] {
      if (m_nResolving == nLookup) {
        TakeResolved(resolved);
      }
    });
  });
  std::unique_lock lock(pOutcome->mutex);
  if (pOutcome->done.wait_for(lock, kLookupWait, [&] { return pOutcome->bDone; })) {
    const ResolvedPath resolved = pOutcome->resolved;
    lock.unlock();
    TakeResolved(resolved);
    return;
  }
  // Slow: the window goes on answering, and Escape ends it without waiting.
  setCursor(Qt::BusyCursor);
}

void FileChooser::DropLookup() {
  // A lookup still in flight is overtaken by what the user asks for now; its answer, if it ever
  // comes, goes nowhere.
  m_nResolving = 0;
  unsetCursor();
}

void FileChooser::TakeResolved(const ResolvedPath& resolved) {
  DropLookup();
  switch (resolved.kind) {
    case ResolvedPath::Folder: {
      const QString text = m_pName->text();
      SetFolder(resolved.path);
      // A pattern stays in the box, as the list is filtered by it.
      if (!text.contains(QLatin1Char('*')) && !text.contains(QLatin1Char('?'))) {
        m_pName->clear();
      }
      break;
    }
    case ResolvedPath::File:
      Choose(resolved.path, resolved.folder);
      break;
    case ResolvedPath::Invalid:
      QApplication::beep();
      break;
  }
}

void FileChooser::Choose(const std::string& strPath, const std::string& strFolder) {
  DropLookup();
  m_strChosen = strPath;
  m_strChosenFolder = strFolder;
  if (!m_strDefaultSuffix.isEmpty()) {
    const std::size_t slash = strPath.rfind('/');
    if (strPath.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) {
      m_strChosen.append(".").append(m_strDefaultSuffix.toStdString());
    }
  }
  QDialog::accept();
}

void FileChooser::Activate(const QModelIndex& index) {
  if (!index.isValid()) {
    return;
  }
  const std::string name = m_pModel->NameAt(index.row());
  switch (m_pModel->KindAt(index.row())) {
    case EntryKind::Folder:
      // A real folder in a real folder: its path needs no lookup.
      SetFolder(Join(m_pModel->Folder(), name));
      m_pName->clear();
      break;
    case EntryKind::File:
      Choose(Join(m_pModel->Folder(), name), m_pModel->Folder());
      break;
    default:
      // A link, or a kind not known yet: where it leads decides.
      Resolve(name);
      break;
  }
}

void FileChooser::CurrentChanged(const QModelIndex& index) {
  // As the user moves through the list, the name box names the file they are on.
  if (index.isValid() && m_pList->hasFocus() && m_pModel->KindAt(index.row()) != EntryKind::Folder) {
    m_pName->setText(ShownName(m_pModel->NameAt(index.row())));
  }
}

void FileChooser::Complete(const QString& strText) {
  const std::string typed = ExpandTilde(TypedName(strText));
  const std::size_t slash = typed.rfind('/');
  QStringList found;
  if (slash == std::string::npos) {
    found = m_pModel->Completions(typed, kMostCompletions);
  } else if (!strText.isEmpty()) {
    // In the folder the path names, read on the side; as typed, so ".." goes where the kernel takes it.
    const std::string folder = typed.front() == '/' ? typed.substr(0, slash + 1)
                                                    : Join(m_pModel->Folder(), typed.substr(0, slash + 1));
    if (m_pOtherFolder->Folder() != folder) {
      m_pOtherFolder->SetFolder(folder);
    }
    const QString typedFolder = strText.left(strText.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QString& name : m_pOtherFolder->Completions(typed.substr(slash + 1), kMostCompletions)) {
      found << typedFolder + name;
    }
  }
  if (found.isEmpty() || (found.size() == 1 && found.front() == strText)) {
    m_pCompleter->popup()->hide();
    return;
  }
  m_pCompletions->setStringList(found);
  m_pCompleter->complete();
}

}  // namespace qtport

/*
 * Keeps the entries of one folder as list rows for the file dialog. SetFolder starts a background
 * read whose results come back through the mailbox on the model's own thread, where TakeListing
 * installs the whole listing and TakeLateKind amends single kinds. The rows are m_rows, indices
 * into the listing's entries that Filter picks by the name patterns, so a change of patterns needs
 * no second reading. While there is no listing m_rows is empty, and the range checks on it are
 * what keep the row lookups off the null listing.
 */
#include "framework/qt/FolderModel.h"

#include "framework/String.h"
#include "framework/qt/StyleIcon.h"
#include "framework/qt/Text.h"

#include <QApplication>

#include <fnmatch.h>

#include <algorithm>

namespace qtport {

QString ShownName(std::string_view bytes) {
  return ToQString(AfxEscapeText(CString(bytes)));
}

std::string TypedName(const QString& strText) {
  return AfxUnescapeText(FromQString(strText)).GetString();
}

FolderModel::FolderModel(QObject* pParent)
    : QAbstractListModel(pParent), m_pMailbox(std::make_shared<Mailbox>(this)) {}

FolderModel::~FolderModel() {
  // Work in flight finishes on its own; its results go nowhere.
  m_pMailbox->Close();
  // Null until the first SetFolder. Once set, the reader leaves its loop early and lookups that
  // have not begun skip their stat.
  if (m_pStop != nullptr) {
    m_pStop->store(true);
  }
}

void FolderModel::SetFolder(const std::string& strFolder) {
  if (m_pStop != nullptr) {
    m_pStop->store(true);
  }
  beginResetModel();
  m_strFolder = strFolder;
  m_pListing.reset();
  m_rows.clear();
  endResetModel();
  // Results of an earlier folder that are already on their way are told apart by their stop flag.
  auto pStop = std::make_shared<std::shared_ptr<std::atomic<bool>>>();
  // The callbacks need the flag that this very call returns, so they share a box filled right
  // after it. They run from events on this thread, hence not before SetFolder has returned.
  m_pStop = ReadFolderInBackground(
      strFolder, m_pMailbox,
      [this, pStop](std::unique_ptr<FolderListing> pListing) {
        if (*pStop == m_pStop) TakeListing(std::move(pListing));
      },
      [this, pStop](LateKind late) {
        if (*pStop == m_pStop) TakeLateKind(late);
      });
  *pStop = m_pStop;
}

void FolderModel::TakeListing(std::unique_ptr<FolderListing> pListing) {
  beginResetModel();
  m_pListing = std::move(pListing);
  m_rows.clear();
  Filter();
  endResetModel();
  // After the reset, so that a slot asking for rows finds the new ones. A failed read arrives here
  // too, as an empty listing with its error.
  Q_EMIT FolderRead(m_pListing->nError);
}

void FolderModel::TakeLateKind(LateKind late) {
  if (m_pListing == nullptr) {
    return;
  }
  auto& entries = m_pListing->entries;
  // Sorting has put the entries out of the order of their offsets, so the search is linear.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].nNameAt == late.nNameAt) {
      entries[i].kind = late.kind;
      // Entry and row differ under a filter: with m_rows {0, 2, 4}, entry 4 is row 2. The row is
      // neither sorted nor filtered anew, so a link found to be a folder keeps its place.
      const auto row = std::find(m_rows.begin(), m_rows.end(), static_cast<std::uint32_t>(i));
      if (row != m_rows.end()) {
        const QModelIndex at = index(static_cast<int>(row - m_rows.begin()));
        Q_EMIT dataChanged(at, at, {Qt::DecorationRole});
      }
      return;
    }
  }
}

void FolderModel::SetNameFilters(const std::vector<std::string>& patterns) {
  std::vector<std::string> encoded = patterns;
  // One "*" outweighs the other patterns and is stored as none at all, so going from {} to
  // {"*.txt", "*"} compares equal and resets nothing.
  if (std::find(patterns.begin(), patterns.end(), "*") != patterns.end()) {
    encoded.clear();
  }
  if (encoded == m_patterns) {
    return;
  }
  m_patterns = std::move(encoded);
  if (m_pListing == nullptr) {
    return;
  }
  beginResetModel();
  m_rows.clear();
  Filter();
  endResetModel();
}

// Appends only: callers clear m_rows first, within a model reset. Rows keep the listing's sorted
// order.
void FolderModel::Filter() {
  const auto& entries = m_pListing->entries;
  m_rows.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FolderEntry& entry = entries[i];
    bool bShown = entry.kind == EntryKind::Folder || m_patterns.empty();
    if (!bShown) {
      // A copy, because fnmatch wants a terminated string and names lie end to end in the listing.
      const std::string name(m_pListing->Name(entry));
      bShown = std::any_of(m_patterns.begin(), m_patterns.end(), [&](const std::string& pattern) {
        return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0;
      });
    }
    if (bShown) {
      m_rows.push_back(static_cast<std::uint32_t>(i));
    }
  }
}

int FolderModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant FolderModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) {
    return {};
  }
  const FolderEntry& entry = m_pListing->entries[m_rows[static_cast<std::size_t>(index.row())]];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
      return ShownName(m_pListing->Name(entry));
    case Qt::DecorationRole:
      return IconOf(entry);
    default:
      return {};
  }
}

QIcon FolderModel::IconOf(const FolderEntry& entry) const {
  // By the kind alone: telling a file's type by its name would bring in the MIME database, and by
  // its bytes would wait on it.
  const int nSize = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
  return StyleIcon(entry.kind == EntryKind::Folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon, nSize);
}

std::string FolderModel::NameAt(int nRow) const {
  if (nRow < 0 || nRow >= static_cast<int>(m_rows.size())) {
    return {};
  }
  return std::string(m_pListing->Name(m_pListing->entries[m_rows[static_cast<std::size_t>(nRow)]]));
}

EntryKind FolderModel::KindAt(int nRow) const {
  if (nRow < 0 || nRow >= static_cast<int>(m_rows.size())) {
    return EntryKind::Pending;
  }
  return m_pListing->entries[m_rows[static_cast<std::size_t>(nRow)]].kind;
}

// Looks among the shown rows only: a name that the patterns leave out gives -1.
int FolderModel::RowOf(const std::string& strName) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (m_pListing->Name(m_pListing->entries[m_rows[i]]) == strName) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

QStringList FolderModel::Completions(const std::string& prefix, int nMost) const {
  QStringList found;
  if (m_pListing == nullptr) {
    return found;
  }
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (const std::uint32_t i : m_rows) {
    const FolderEntry& entry = m_pListing->entries[i];
    const std::string_view name = m_pListing->Name(entry);
    // The length is tested first, or the comparison would run on into the next name.
    if (name.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), name.begin(),
                                                   [&](char a, char b) { return lower(a) == lower(b); })) {
      continue;
    }
    found << ShownName(name) + (entry.kind == EntryKind::Folder ? QStringLiteral("/") : QString());
    if (found.size() >= nMost) {
      break;
    }
  }
  return found;
}

}  // namespace qtport

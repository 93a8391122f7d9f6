#pragma once

// Private to the layer: the entries of one folder for the file dialog's list, read in the background
// (FolderListing.h), shown by name and kind only.

#include "framework/qt/FolderListing.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QStringList>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qtport {

// A name or path in the file system's bytes as the dialog shows it: written out as the window's
// labels write theirs (AfxEscapeText), so that a byte of another encoding shows as "\x83", a
// direction control as "\u202e", and two names never look the same.
[[nodiscard]] QString ShownName(std::string_view bytes);
// The bytes a name typed or shown so stands for.
[[nodiscard]] std::string TypedName(const QString& strText);

class FolderModel final : public QAbstractListModel {
  Q_OBJECT

public:
  explicit FolderModel(QObject* pParent = nullptr);
  FolderModel(const FolderModel&) = delete;
  FolderModel& operator=(const FolderModel&) = delete;
  ~FolderModel() override;

  // Starts reading strFolder (absolute, as the kernel resolves it); the rows are empty until it is
  // read, and FolderRead follows.
  void SetFolder(const std::string& strFolder);
  [[nodiscard]] const std::string& Folder() const { return m_strFolder; }
  [[nodiscard]] bool IsReading() const { return m_pListing == nullptr; }
  // Files whose names match none of the patterns ("*.txt", as the shell matches, case aside; in the
  // file system's bytes) are left out; folders never are. No patterns, or "*", keeps every file.
  void SetNameFilters(const std::vector<std::string>& patterns);

  [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

  // The name of a row in the folder's own bytes, and its kind.
  [[nodiscard]] std::string NameAt(int nRow) const;
  [[nodiscard]] EntryKind KindAt(int nRow) const;
  // The row of a name, or -1.
  [[nodiscard]] int RowOf(const std::string& strName) const;
  // Names that begin with the bytes strPrefix, ASCII case aside, as shown, folders with a '/' after
  // them; at most nMost.
  [[nodiscard]] QStringList Completions(const std::string& strPrefix, int nMost) const;

Q_SIGNALS:
  // The folder has been read; nError is the system's reason when it could not be.
  void FolderRead(int nError);

private:
  void TakeListing(std::unique_ptr<FolderListing> pListing);
  void TakeLateKind(LateKind late);
  void Filter();
  [[nodiscard]] QIcon IconOf(const FolderEntry& entry) const;

  std::shared_ptr<Mailbox> m_pMailbox;
  std::shared_ptr<std::atomic<bool>> m_pStop;
  std::string m_strFolder;
  std::unique_ptr<FolderListing> m_pListing;
  std::vector<std::uint32_t> m_rows;  // the entries shown, by index into the listing
  std::vector<std::string> m_patterns;
};

}  // namespace qtport

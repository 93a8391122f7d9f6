#pragma once

// Private to the layer: the open-file dialog's window. Laid out as the toolkit's own file dialog
// and in its words, but every folder is read and every typed path looked up off the user-interface
// thread (FolderModel.h), so that a slow or dead entry, or a folder of a hundred thousand, never
// holds up the window, and closing it waits for nothing.

#include <QDialog>
#include <QStringList>

#include <memory>
#include <string>

class QComboBox;
class QCompleter;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QStringListModel;
class QToolButton;

namespace qtport {

class FolderModel;
class Mailbox;
struct ResolvedPath;

class FileChooser final : public QDialog {
public:
  explicit FileChooser(QWidget* pParent);
  FileChooser(const FileChooser&) = delete;
  FileChooser& operator=(const FileChooser&) = delete;
  ~FileChooser() override;

  // Each entry "caption (patterns)" with its patterns: the type box offers the captions.
  void SetNameFilters(const QStringList& captions, const QList<QStringList>& patterns);
  void SetFolder(const std::string& strFolder);
  void SetFileName(const QString& strName) const;
  void SetDefaultSuffix(const QString& strSuffix) { m_strDefaultSuffix = strSuffix; }

  // The path chosen, in the file system's own bytes: a file's real parent folder and its name.
  [[nodiscard]] const std::string& ChosenPath() const { return m_strChosen; }
  // The real folder it was chosen from, or empty where its folder cannot be walked.
  [[nodiscard]] const std::string& ChosenFolder() const { return m_strChosenFolder; }

  // What the name box holds is opened: a file ends the dialog, a folder is entered, a "*" or "?"
  // filters the list.
  void accept() override;

protected:
  void changeEvent(QEvent* pEvent) override;

private:
  void Resolve(const std::string& strTyped);
  void DropLookup();
  void TakeResolved(const ResolvedPath& resolved);
  void Choose(const std::string& strPath, const std::string& strFolder);
  void Activate(const QModelIndex& index);
  void CurrentChanged(const QModelIndex& index);
  void ApplyTypeFilter(int nIndex);
  void ToParent();
  void Complete(const QString& strText);
  void ShowFolder();

  std::shared_ptr<Mailbox> m_pMailbox;
  FolderModel* m_pModel;
  FolderModel* m_pOtherFolder;  // another folder's names, for the completion of a typed path
  QComboBox* m_pLookIn;
  QToolButton* m_pToParent;
  QListView* m_pList;
  QLineEdit* m_pName;
  QComboBox* m_pTypes;
  QPushButton* m_pOpen;
  QCompleter* m_pCompleter;
  QStringListModel* m_pCompletions;
  QList<QStringList> m_typePatterns;
  QString m_strDefaultSuffix;
  std::string m_strChosen;
  std::string m_strChosenFolder;
  int m_nResolving = 0;  // the number of the lookup whose answer is awaited, or 0
  int m_nLastLookup = 0;
};

}  // namespace qtport

// The open-file dialog over a real main window, answered from the test.

#include "framework/Dialog.h"
#include "framework/FileDialog.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"
#include "framework/qt/DialogUnits.h"
#include "framework/qt/Modeless.h"
#include "support/Fixtures.h"
#include "support/ModalScript.h"
#include "support/SlowFileSystem.h"
#include "support/TestResources.h"
#include "support/Widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Before main() brings up the toolkit: a home and a configuration folder of the test's own, to see
// that nothing of the dialog's is stored there.
struct FreshHome {
  FreshHome() {
    for (auto* pDir : {&home, &config, &cache}) {
      std::string templ = (std::filesystem::temp_directory_path() / "vemo-home-XXXXXX").string();
      if (mkdtemp(templ.data()) != nullptr) {
        *pDir = templ;
      }
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Font caches are the system's business, not the program's; keep them out of the home.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  }
  ~FreshHome() {
    std::error_code ec;
    for (const auto& dir : {home, config, cache}) {
      std::filesystem::remove_all(dir, ec);
    }
  }
  std::filesystem::path home;
  std::filesystem::path config;
  std::filesystem::path cache;
};
const FreshHome g_home;

std::vector<std::string> EntriesUnder(const std::filesystem::path& dir) {
  std::vector<std::string> entries;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    entries.push_back(entry.path().string());
  }
  return entries;
}

// Runs in a directory for the test's length.
class CurrentDir {
public:
  explicit CurrentDir(const std::filesystem::path& dir) : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;
  ~CurrentDir() { std::filesystem::current_path(m_previous); }

private:
  std::filesystem::path m_previous;
};

// The open-file dialog, known by its name box.
QDialog* AsFileDialog(QWidget* pModal) {
  auto* pDialog = qobject_cast<QDialog*>(pModal);
  const bool bFileDialog =
      pDialog != nullptr && pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  EXPECT_TRUE(bFileDialog) << "the modal widget is no file dialog";
  return bFileDialog ? pDialog : nullptr;
}

// The folder the dialog shows.
QString ShownFolder(QWidget* pDialog) {
  auto* pLookIn = pDialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
  EXPECT_NE(pLookIn, nullptr);
  return pLookIn != nullptr ? pLookIn->currentText() : QString();
}

// The names the dialog lists in its current folder and lets the user pick, in the order shown, once
// it has read them.
QStringList NamesAsShown(QWidget* pDialog, int nExpected) {
  auto* pView = pDialog->findChild<QListView*>(QStringLiteral("listView"));
  EXPECT_NE(pView, nullptr);
  QStringList names;
  if (pView == nullptr) {
    return names;
  }
  // The folder is read in the background.
  static_cast<void>(
      QTest::qWaitFor([&] { return pView->model()->rowCount(pView->rootIndex()) >= nExpected; }, 3000));
  for (int i = 0; i < pView->model()->rowCount(pView->rootIndex()); ++i) {
    const QModelIndex index = pView->model()->index(i, 0, pView->rootIndex());
    if ((pView->model()->flags(index) & Qt::ItemIsEnabled) != 0 && !pView->isRowHidden(i)) {
      names << index.data().toString();
    }
  }
  return names;
}

QStringList EnabledNames(QWidget* pDialog, int nExpected) {
  QStringList names = NamesAsShown(pDialog, nExpected);
  names.sort();
  return names;
}

// Goes to folder first, as a user would by typing it, then chooses typed there: a dialog opens where
// the last file was chosen from, and each case of a table starts from the same place.
ModalScript::Answer ChooseFileFrom(const std::filesystem::path& folder, const QString& strTyped) {
  return [folder, strTyped](QWidget* pModal) {
    auto* pName = pModal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(pName, nullptr);
    const QString shown = QString::fromStdString(std::filesystem::canonical(folder).string());
    pName->setText(shown);
    QTest::keyClick(pName, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShownFolder(pModal) == shown; }, 3000));
    ChooseFile(strTyped)(pModal);
  };
}

const LPCTSTR kAllFiles = "すべてのﾌｧｲﾙ (*.*)|*.*||";

// The main window the dialog opens over: a window of a dump's window's size, in the dialog font.
constexpr UINT kMainId = 1;
constexpr AFX_DLGITEM kItems[] = {
    {.nID = IDOK,
     .lpszClass = "Button",
     .lpszText = "OK",
     .x = 213,
     .y = 176,
     .cx = 50,
     .cy = 14,
     .dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP},
};
constexpr AFX_DLGTEMPLATE kTemplate = TestDialog(kMainId, 267, 227, kItems);
[[maybe_unused]] const BOOL registered = SetTestResources(kTemplate);

// The application whose main window the dialog is owned by.
CWinApp theTestApp;

class FileDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(qtport::ShowModeless(m_main));
    AfxGetApp()->m_pMainWnd = &m_main;
  }
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    m_main.DestroyWindow();
  }

  // The viewer's own settings: open mode, no extension, no name, its flags and filter, no parent.
  static CFileDialog ViewerDialog() {
    return CFileDialog(TRUE, "", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kAllFiles);
  }

  ScratchDir m_dir;
  CDialog m_main{kMainId};
};

struct ChoiceCase {
  const char* typed;     // as the user types it into the name box, in the current directory
  const char* existing;  // a file made beforehand, or nullptr
  const char* expected;  // the path returned, relative to the current directory
};

TEST_F(FileDialogTest, ReturnsTheFullPathOfWhatTheUserTyped) {
  std::filesystem::create_directory(m_dir.Path() / "sub");
  const ChoiceCase cases[] = {
      {"a.bin", "a.bin", "a.bin"},
      {"README", "README", "README"},
      // Open mode takes a name that does not exist, and no extension is added to it.
      {"new", nullptr, "new"},
      {"sub/new.txt", nullptr, "sub/new.txt"},
      {"ファイル.bin", "ファイル.bin", "ファイル.bin"},
  };
  const CurrentDir cwd(m_dir.Path());
  for (const ChoiceCase& c : cases) {
    if (c.existing != nullptr) {
      WriteFile(m_dir / c.existing, "x");
    }
    CFileDialog dlg(TRUE, "", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kAllFiles);
    ModalScript script(ChooseFileFrom(m_dir.Path(), QString::fromUtf8(c.typed)));

    EXPECT_EQ(dlg.DoModal(), IDOK) << c.typed;
    EXPECT_EQ(dlg.GetPathName().GetString(), m_dir / c.expected) << c.typed;
    if (c.existing == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(m_dir / c.expected)) << "the dialog itself creates nothing";
    }
  }
}

// ".." after a symbolic link goes up from where the link leads, as the kernel takes it, not back
// over the link's own name; a new name lands in the folder the kernel finds.
TEST_F(FileDialogTest, TakesDotDotAfterALinkAsTheKernelDoes) {
  std::filesystem::create_directories(m_dir.Path() / "real/deep");
  std::filesystem::create_directory(m_dir.Path() / "elsewhere");
  std::filesystem::create_directory_symlink("../real/deep", m_dir.Path() / "elsewhere/link");
  WriteFile(m_dir / "real/target.bin", "real");
  WriteFile(m_dir / "elsewhere/target.bin", "the other one");
  const ChoiceCase cases[] = {
      {"elsewhere/link/../target.bin", nullptr, "real/target.bin"},
      {"elsewhere/link/../new.bin", nullptr, "real/new.bin"},
      {"elsewhere/link/../../elsewhere/target.bin", nullptr, "elsewhere/target.bin"},
  };
  const CurrentDir cwd(m_dir.Path());
  for (const ChoiceCase& c : cases) {
    CFileDialog dlg = ViewerDialog();
    ModalScript script(ChooseFileFrom(m_dir.Path(), QString::fromUtf8(c.typed)));
    EXPECT_EQ(dlg.DoModal(), IDOK) << c.typed;
    EXPECT_EQ(dlg.GetPathName().GetString(), m_dir / c.expected) << c.typed;
  }
  EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "real/new.bin")) << "the dialog itself creates nothing";
}

struct WildcardCase {
  const char* typed;
  QStringList listed;  // what the list then shows
};

// A typed "*" or "?" narrows the list to the names it matches, as in any file dialog; the dialog
// stays open, and no file of that name is opened or made.
TEST_F(FileDialogTest, ATypedWildcardFiltersTheList) {
  for (const char* name : {"a1.bin", "a2.bin", "b.bin", "a.txt"}) {
    WriteFile(m_dir / name, "x");
  }
  std::filesystem::create_directory(m_dir.Path() / "sub");
  const WildcardCase cases[] = {
      {"a*.bin", {"a1.bin", "a2.bin", "sub"}},
      {"?2.bin", {"a2.bin", "sub"}},
      {"*.TXT", {"a.txt", "sub"}},
  };
  const CurrentDir cwd(m_dir.Path());
  for (const WildcardCase& c : cases) {
    CFileDialog dlg = ViewerDialog();
    bool bStillOpen = false;
    QStringList listed;
    ModalScript script([&](QWidget* pModal) {
      QDialog* pDialog = AsFileDialog(pModal);
      auto* pName = pModal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(pName, nullptr);
      EnabledNames(pDialog, 5);
      pName->setText(QString::fromUtf8(c.typed));
      QTest::keyClick(pName, Qt::Key_Return);
      QTest::qWait(300);
      bStillOpen = pModal->isVisible();
      listed = EnabledNames(pDialog, 0);
      // Then a name picked from what is left.
      ChooseFile(listed.value(0))(pModal);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK) << c.typed;
    EXPECT_TRUE(bStillOpen) << c.typed;
    EXPECT_EQ(listed, c.listed) << c.typed;
    EXPECT_EQ(dlg.GetPathName().GetString(), m_dir / c.listed.value(0).toStdString()) << c.typed;
  }
  EXPECT_EQ(EntriesUnder(m_dir.Path()).size(), 5U) << "no file named after a wildcard";
}

TEST_F(FileDialogTest, CancelReturnsIdCancelAndAnEmptyPath) {
  const CurrentDir cwd(m_dir.Path());
  WriteFile(m_dir / "a.bin", "x");
  CFileDialog dlg(TRUE, "", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kAllFiles);
  {
    ModalScript script(ChooseFile("a.bin"));
    ASSERT_EQ(dlg.DoModal(), IDOK);
  }
  {
    // The Cancel button itself, as the user would press it, in Japanese.
    ModalScript script(ClickButton(QString::fromUtf8("キャンセル")));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  EXPECT_TRUE(dlg.GetPathName().IsEmpty());
}

TEST_F(FileDialogTest, IsAnOpenDialogModalOverTheMainWindow) {
  const CurrentDir cwd(m_dir.Path());
  CFileDialog dlg(TRUE, "", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kAllFiles);
  BOOL bMainEnabled = TRUE;
  bool bMainGreyed = true;
  ModalScript script([&](QWidget* pModal) {
    QDialog* pDialog = AsFileDialog(pModal);
    if (pDialog == nullptr) {
      return;
    }
    EXPECT_EQ(pDialog->parentWidget(), m_main.GetSafeHwnd());
    EXPECT_EQ(pDialog->windowModality(), Qt::ApplicationModal);
    // The main window takes no input, yet it is drawn as it was.
    bMainEnabled = m_main.IsWindowEnabled();
    bMainGreyed = !m_main.GetSafeHwnd()->isEnabled();
    EXPECT_EQ(ShownFolder(pDialog), QDir(QString::fromStdString(m_dir.Path())).canonicalPath());
    auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(pName, nullptr);
    EXPECT_TRUE(pName->text().isEmpty()) << "no initial name";
    pDialog->reject();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(bMainEnabled);
  EXPECT_FALSE(bMainGreyed);
  EXPECT_TRUE(m_main.IsWindowEnabled());
}

TEST_F(FileDialogTest, SpeaksJapaneseInTheDialogFont) {
  const QFont font = qtport::DialogFont(*AfxFindDialogTemplate(kMainId));
  CFileDialog dlg = ViewerDialog();
  ModalScript script([&](QWidget* pModal) {
    QDialog* pDialog = AsFileDialog(pModal);
    if (pDialog == nullptr) {
      return;
    }
    EXPECT_EQ(pDialog->font().family(), font.family());
    EXPECT_EQ(pDialog->font().pointSize(), font.pointSize());
    EXPECT_EQ(pDialog->windowTitle(), QString::fromUtf8("開く"));
    QStringList buttons;
    for (QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>()) {
      if (!pButton->text().isEmpty()) {
        buttons << pButton->text();
      }
    }
    EXPECT_TRUE(buttons.contains(QString::fromUtf8("開く(&O)"))) << buttons.join(", ").toStdString();
    EXPECT_TRUE(buttons.contains(QString::fromUtf8("キャンセル"))) << buttons.join(", ").toStdString();
    pDialog->reject();
  });
  dlg.DoModal();
}

// The font files the process has mapped, by name: a face stays mapped once a layout has used it.
std::set<std::string> MappedFaces() {
  std::set<std::string> faces;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::filesystem::path path = line.substr(std::min(line.find('/'), line.size()));
    const std::string ext = path.extension().string();
    if (ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".pfb") {
      faces.insert(path.filename().string());
    }
  }
  return faces;
}

// Qt lays out a file dialog's column headers, and each list of completions, in the application's
// default font unless it is told otherwise in time; the Japanese in them then takes a second
// Japanese face (megabytes mapped), and the completions are shown in a font unlike the dialog's.
TEST_F(FileDialogTest, LaysOutEveryTextInTheDialogFont) {
  const QFont font = qtport::DialogFont(*AfxFindDialogTemplate(kMainId));
  const QFont appFont = QApplication::font();
  WriteFile(m_dir / "ファイル.bin", "x");
  const CurrentDir cwd(m_dir.Path());
  CFileDialog dlg = ViewerDialog();
  bool bShown = false;
  QString strListFamily;
  ModalScript script([&](QWidget* pModal) {
    QDialog* pDialog = AsFileDialog(pModal);
    if (pDialog == nullptr) {
      return;
    }
    EnabledNames(pDialog, 1);
    auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(pName, nullptr);
    auto* pCompleter = pDialog->findChild<QCompleter*>();
    ASSERT_NE(pCompleter, nullptr);
    pName->setFocus();
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("フ"));
    QApplication::sendEvent(pName, &key);
    bShown = QTest::qWaitFor([&] { return pCompleter->popup()->isVisible(); }, 3000);
    strListFamily = pCompleter->popup()->font().family();
    pDialog->reject();
  });
  dlg.DoModal();

  EXPECT_TRUE(bShown) << "the completions of the typed name";
  EXPECT_EQ(strListFamily, font.family());
  EXPECT_EQ(MappedFaces().size(), 1U) << "faces mapped: " << testing::PrintToString(MappedFaces());
  EXPECT_EQ(QApplication::font(), appFont) << "the application's font as it was";
}

struct FilterCase {
  const char* name;
  LPCTSTR filter;
  QStringList captions;  // what the type box offers
  QStringList listed;    // what the first entry lets the user pick
};

TEST_F(FileDialogTest, FilterEntriesShowTheirCaptionsAndMatchTheirPatterns) {
  std::filesystem::create_directory(m_dir.Path() / "sub");
  for (const char* name : {"README", "a.txt", "b.md", "c.bin"}) {
    WriteFile(m_dir / name, "x");
  }
  const FilterCase cases[] = {
      // "*.*" takes every name, also one without a dot.
      {"all files",
       kAllFiles,
       {QString::fromUtf8("すべてのﾌｧｲﾙ (*.*)")},
       {"README", "a.txt", "b.md", "c.bin", "sub"}},
      {"two entries, two patterns",
       "Text (*.txt;*.md)|*.txt;*.md|All (*.*)|*.*||",
       {"Text (*.txt;*.md)", "All (*.*)"},
       {"a.txt", "b.md", "sub"}},
  };
  const CurrentDir cwd(m_dir.Path());
  for (const FilterCase& c : cases) {
    CFileDialog dlg(TRUE, "", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, c.filter);
    ModalScript script([&](QWidget* pModal) {
      QDialog* pDialog = AsFileDialog(pModal);
      if (pDialog == nullptr) {
        return;
      }
      auto* pTypes = pDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      ASSERT_NE(pTypes, nullptr);
      QStringList captions;
      for (int i = 0; i < pTypes->count(); ++i) {
        captions << pTypes->itemText(i);
      }
      EXPECT_EQ(captions, c.captions) << c.name;
      EXPECT_EQ(EnabledNames(pDialog, static_cast<int>(c.listed.size())), c.listed) << c.name;
      pDialog->reject();
    });
    dlg.DoModal();
  }
}

// Names as a folder holds them, bytes of any encoding, and as the dialog shows them: written out as
// the main window's path label writes them, so that no two look the same and none is reordered.
struct ShownName {
  std::string bytes;
  QString shown;
};
const ShownName kOddNames[] = {
    {"\x83\x65\x83\x58\x83\x67.txt", QStringLiteral("\\x83e\\x83X\\x83g.txt")},  // "テスト" in code page 932
    {"caf\xE9.bin", QStringLiteral("caf\\xe9.bin")},                             // "café" in Latin-1
    {"caf\xE8.bin", QStringLiteral("caf\\xe8.bin")},                             // differs only there
    {"evil\xE2\x80\xAEtxt.exe", QStringLiteral("evil\\u202etxt.exe")},           // a right-to-left override
    {"two\nlines\xE2\x80\xAE"
     "exe.txt",
     QStringLiteral("two\\nlines\\u202eexe.txt")},
    {"back\\slash", QStringLiteral("back\\\\slash")},
};

QListView* ListOf(QWidget* pDialog) {
  auto* pView = pDialog->findChild<QListView*>(QStringLiteral("listView"));
  EXPECT_NE(pView, nullptr);
  return pView;
}

QModelIndex RowShown(QListView* pView, const QString& shown) {
  for (int i = 0; i < pView->model()->rowCount(); ++i) {
    if (pView->model()->index(i, 0).data().toString() == shown) {
      return pView->model()->index(i, 0);
    }
  }
  ADD_FAILURE() << "not listed: " << shown.toStdString();
  return {};
}

QAbstractButton* OpenButton(QWidget* pDialog) {
  for (QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>()) {
    if (pButton->text() == QString::fromUtf8("開く(&O)")) {
      return pButton;
    }
  }
  ADD_FAILURE() << "no Open button";
  return nullptr;
}

struct PickCase {
  const char* way;
  std::function<void(QWidget* pDialog, QListView* pView, const QModelIndex& row, const QString& shown)> pick;
};

// One click and 開く once made a new file named after U+FFFD's bytes and opened that instead.
TEST_F(FileDialogTest, ListsEveryNameWrittenOutAndOpensItWhateverItsBytes) {
  for (const ShownName& name : kOddNames) {
    WriteFile(m_dir / name.bytes, name.bytes);
  }
  const std::size_t nEntries = EntriesUnder(m_dir.Path()).size();
  QStringList allShown;
  for (const ShownName& name : kOddNames) {
    allShown << name.shown;
  }
  allShown.sort();
  const PickCase ways[] = {
      {"one click, then Open",
       [](QWidget* pDialog, QListView* pView, const QModelIndex& row, const QString& shown) {
         QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, pView->visualRect(row).center());
         auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
         ASSERT_NE(pName, nullptr);
         EXPECT_EQ(pName->text(), shown) << "the name box names it as the list does";
         QAbstractButton* pOpen = OpenButton(pDialog);
         ASSERT_NE(pOpen, nullptr);
         QTest::mouseClick(pOpen, Qt::LeftButton);
       }},
      {"a double-click",
       [](QWidget*, QListView* pView, const QModelIndex& row, const QString&) {
         const QPoint at = pView->visualRect(row).center();
         QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, at);
         QTest::mouseDClick(pView->viewport(), Qt::LeftButton, {}, at);
       }},
      {"typed as shown, then Enter",
       [](QWidget* pDialog, QListView*, const QModelIndex&, const QString& shown) {
         auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
         ASSERT_NE(pName, nullptr);
         pName->setFocus();
         QTest::keyClicks(pName, shown);
         QTest::keyClick(pName, Qt::Key_Return);
       }},
  };
  const CurrentDir cwd(m_dir.Path());
  for (const PickCase& way : ways) {
    for (const ShownName& name : kOddNames) {
      CFileDialog dlg = ViewerDialog();
      QStringList listed;
      ModalScript script([&](QWidget* pModal) {
        listed = EnabledNames(pModal, static_cast<int>(allShown.size()));
        QListView* pView = ListOf(pModal);
        ASSERT_NE(pView, nullptr);
        way.pick(pModal, pView, RowShown(pView, name.shown), name.shown);
        if (pModal->isVisible()) {
          ADD_FAILURE() << "still open";
          Reject()(pModal);
        }
      });
      EXPECT_EQ(dlg.DoModal(), IDOK) << way.way << ": " << name.shown.toStdString();
      EXPECT_EQ(dlg.GetPathName().GetString(), m_dir / name.bytes)
          << way.way << ": " << name.shown.toStdString();
      EXPECT_EQ(listed, allShown);
    }
  }
  EXPECT_EQ(EntriesUnder(m_dir.Path()).size(), nEntries) << "no file made at a name no one typed";
}

TEST_F(FileDialogTest, CompletesNamesAsTheListShowsThem) {
  for (const ShownName& name : kOddNames) {
    WriteFile(m_dir / name.bytes, name.bytes);
  }
  const CurrentDir cwd(m_dir.Path());
  CFileDialog dlg = ViewerDialog();
  QStringList offered;
  ModalScript script([&](QWidget* pModal) {
    EnabledNames(pModal, static_cast<int>(std::size(kOddNames)));
    auto* pName = pModal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* pCompleter = pModal->findChild<QCompleter*>();
    ASSERT_TRUE(pName != nullptr && pCompleter != nullptr);
    pName->setFocus();
    QTest::keyClicks(pName, QStringLiteral("caf"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pCompleter->popup()->isVisible(); }, 3000));
    for (int i = 0; i < pCompleter->completionModel()->rowCount(); ++i) {
      offered << pCompleter->completionModel()->index(i, 0).data().toString();
    }
    offered.sort();
    Reject()(pModal);
  });
  dlg.DoModal();
  EXPECT_EQ(offered, QStringList({QStringLiteral("caf\\xe8.bin"), QStringLiteral("caf\\xe9.bin")}));
}

// A folder of another encoding's name keeps its bytes: as the start folder, and in the アドレス list,
// whose entries name it as the list does.
TEST_F(FileDialogTest, GoesIntoAndBackToFoldersWhateverTheirBytes) {
  const std::string folder = m_dir / "d\xE9j\xE0";
  const std::string odd = folder + "/evil\xE2\x80\xAE";
  std::filesystem::create_directories(odd);
  WriteFile(folder + "/inner.bin", "x");
  WriteFile(odd + "/deep.bin", "x");
  const QString shownFolder =
      QDir(QString::fromStdString(m_dir.Path())).canonicalPath() + QStringLiteral("/d\\xe9j\\xe0");
  const CurrentDir cwd(odd);
  CFileDialog dlg = ViewerDialog();
  QString started;
  QStringList startListed;
  QStringList lookIn;
  QStringList backListed;
  ModalScript script([&](QWidget* pModal) {
    started = ShownFolder(pModal);
    startListed = EnabledNames(pModal, 1);
    auto* pLookIn = pModal->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    ASSERT_NE(pLookIn, nullptr);
    for (int i = 0; i < pLookIn->count(); ++i) {
      lookIn << pLookIn->itemText(i);
    }
    // One folder up by the アドレス list.
    pLookIn->setFocus();
    QTest::keyClick(pLookIn, Qt::Key_Up);
    backListed = EnabledNames(pModal, 2);
    auto* pView = ListOf(pModal);
    ASSERT_NE(pView, nullptr);
    // And down again by a double-click.
    const QPoint at = pView->visualRect(RowShown(pView, QStringLiteral("evil\\u202e"))).center();
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(pView->viewport(), Qt::LeftButton, {}, at);
    EnabledNames(pModal, 1);
    ChooseFile(QStringLiteral("deep.bin"))(pModal);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(started, shownFolder + QStringLiteral("/evil\\u202e"));
  EXPECT_EQ(startListed, QStringList({QStringLiteral("deep.bin")}));
  EXPECT_EQ(lookIn.value(lookIn.size() - 2), shownFolder);
  EXPECT_EQ(lookIn.value(lookIn.size() - 1), shownFolder + QStringLiteral("/evil\\u202e"));
  EXPECT_EQ(backListed, QStringList({QStringLiteral("evil\\u202e"), QStringLiteral("inner.bin")}));
  EXPECT_EQ(dlg.GetPathName().GetString(), odd + "/deep.bin");
}

struct PastedCase {
  const char* typed;
  std::vector<const char*> existing;  // files made beforehand
  const char* expected;               // the path returned, in the folder
};

// A path copied from a terminal ends in a line break, and a name copied from a listing may bring the
// spaces around it: the file it names is opened, not a new one made beside it.
TEST_F(FileDialogTest, TakesAPastedNameWithoutItsLineBreakOrTheSpacesAroundIt) {
  const PastedCase cases[] = {
      {"h.bin\n", {"h.bin"}, "h.bin"},
      {"h.bin\r\n", {"h.bin"}, "h.bin"},
      {" h.bin ", {"h.bin"}, "h.bin"},
      {"\th.bin", {"h.bin"}, "\th.bin"},  // only spaces go: a tab is part of a name
      // A real name with spaces opens as typed, also beside one without them.
      {" spaced.bin ", {" spaced.bin ", "spaced.bin"}, " spaced.bin "},
      // A new name loses its line break and keeps the spaces it was typed with.
      {"new.bin\n", {}, "new.bin"},
      {" new.bin ", {}, " new.bin "},
  };
  const CurrentDir cwd(m_dir.Path());
  for (const PastedCase& c : cases) {
    for (const char* name : c.existing) {
      WriteFile(m_dir / name, "x");
    }
    CFileDialog dlg = ViewerDialog();
    ModalScript script([&](QWidget* pModal) {
      auto* pName = pModal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(pName, nullptr);
      EnabledNames(pModal, static_cast<int>(c.existing.size()));
      pName->setText(QString::fromUtf8(c.typed));
      QTest::keyClick(pName, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK) << c.typed;
    EXPECT_EQ(dlg.GetPathName().GetString(), m_dir / c.expected) << c.typed;
    for (const char* name : c.existing) {
      std::filesystem::remove(m_dir / name);
    }
  }
  EXPECT_EQ(EntriesUnder(m_dir.Path()), std::vector<std::string>{}) << "the dialog itself creates nothing";
}

// The first run starts in the current directory; each later one where the last file was chosen
// from, as the platform's dialog without OFN_NOCHANGEDIR does; a cancelled run changes nothing.
TEST_F(FileDialogTest, OpensAgainInTheFolderLastChosenFrom) {
  std::filesystem::create_directory(m_dir.Path() / "elsewhere");
  std::filesystem::create_directory(m_dir.Path() / "other");
  const CurrentDir cwd(m_dir.Path());
  const auto startsIn = [](const ModalScript::Answer& then) {
    CFileDialog dlg = ViewerDialog();
    QString started;
    ModalScript script([&](QWidget* pModal) {
      started = ShownFolder(pModal);
      then(pModal);
    });
    dlg.DoModal();
    return started;
  };
  const QString here = QDir(QString::fromStdString(m_dir.Path())).canonicalPath();
  // The user wanders off and chooses a file there, by a typed folder, then by a typed path.
  EXPECT_EQ(startsIn(ChooseFileFrom(m_dir / "elsewhere", QStringLiteral("x"))), here);
  EXPECT_EQ(startsIn(ChooseFile(here + QStringLiteral("/other/y"))), here + QStringLiteral("/elsewhere"));
  EXPECT_EQ(startsIn([](QWidget* pModal) {
              auto* pName = pModal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
              ASSERT_NE(pName, nullptr);
              pName->setText(QStringLiteral(".."));
              QTest::keyClick(pName, Qt::Key_Return);
              Reject()(pModal);
            }),
            here + QStringLiteral("/other"));
  EXPECT_EQ(startsIn(Reject()), here + QStringLiteral("/other"));
}

// Hidden names stay out of the list, as in the desktop's file dialogs; folders come first, then
// names as people sort them: case aside, a run of digits by its value, equal values by their bytes.
TEST_F(FileDialogTest, ListsFoldersFirstInNaturalOrderWithoutHiddenNames) {
  for (const char* name : {"file10", ".hidden", "file010", "File1", "file9", "file2", "b"}) {
    WriteFile(m_dir / name, "x");
  }
  for (const char* name : {"dir10", ".config", "dir9"}) {
    std::filesystem::create_directory(m_dir.Path() / name);
  }
  const CurrentDir cwd(m_dir.Path());
  CFileDialog dlg = ViewerDialog();
  QStringList shown;
  ModalScript script([&](QWidget* pModal) {
    shown = NamesAsShown(pModal, 8);
    QTest::keyClick(pModal, Qt::Key_Escape);
  });
  dlg.DoModal();
  EXPECT_EQ(shown, QStringList({"dir9", "dir10", "b", "File1", "file2", "file9", "file010", "file10"}));
}

struct BackspaceCase {
  const char* name;
  bool bInList;            // the key goes to the list, else to the name box
  const char* shownAfter;  // the folder shown afterwards, under the scratch folder
  const char* nameAfter;   // what the name box holds afterwards
};

// In the list Backspace goes up to the parent folder; in the name box it only edits the name.
TEST_F(FileDialogTest, BackspaceInTheListGoesUpAFolder) {
  std::filesystem::create_directories(m_dir.Path() / "sub/deeper");
  WriteFile(m_dir / "sub/a.bin", "x");
  const BackspaceCase cases[] = {
      {"in the list", true, "", ""},
      {"in the name box", false, "sub", "a"},
  };
  for (const BackspaceCase& c : cases) {
    const CurrentDir cwd(m_dir.Path() / "sub");
    CFileDialog dlg = ViewerDialog();
    QString shown;
    QString nameAfter;
    QStringList listed;
    ModalScript script([&](QWidget* pModal) {
      auto* pName = pModal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* pList = pModal->findChild<QListView*>(QStringLiteral("listView"));
      ASSERT_NE(pName, nullptr);
      ASSERT_NE(pList, nullptr);
      EnabledNames(pModal, 2);
      pName->setText(QStringLiteral("ab"));
      QWidget* pTarget = c.bInList ? static_cast<QWidget*>(pList) : pName;
      pTarget->setFocus();
      QTest::keyClick(pTarget, Qt::Key_Backspace);
      shown = ShownFolder(pModal);
      listed = EnabledNames(pModal, c.bInList ? 1 : 2);
      nameAfter = pName->text();
      QTest::keyClick(pModal, Qt::Key_Escape);
    });
    dlg.DoModal();
    EXPECT_EQ(shown, QDir(QString::fromStdString(m_dir / c.shownAfter)).canonicalPath()) << c.name;
    EXPECT_EQ(listed, c.bInList ? QStringList({"sub"}) : QStringList({"a.bin", "deeper"})) << c.name;
    if (!c.bInList) {
      EXPECT_EQ(nameAfter.toStdString(), c.nameAfter) << c.name;
    }
  }
}

// The names of the entries of a folder that were opened or read since the watch began.
class OpenedEntries {
public:
  explicit OpenedEntries(const std::filesystem::path& dir) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(m_fd, 0);
    EXPECT_GE(::inotify_add_watch(m_fd, dir.c_str(), IN_OPEN | IN_ACCESS), 0);
  }
  OpenedEntries(const OpenedEntries&) = delete;
  OpenedEntries& operator=(const OpenedEntries&) = delete;
  ~OpenedEntries() { ::close(m_fd); }

  [[nodiscard]] std::vector<std::string> Take() const {
    std::vector<std::string> names;
    alignas(inotify_event) char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(m_fd, buf, sizeof buf)) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* pEvent = reinterpret_cast<const inotify_event*>(buf + at);
        // An event without a name is the folder's own, read to list it.
        if (pEvent->len > 0) {
          names.emplace_back(pEvent->name);
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
      }
    }
    return names;
  }

private:
  int m_fd;
};

// Telling a file's type from its first bytes is slow in a big or remote folder, and waits with no end
// on a file that blocks, such as the kernel's log: the dialog lists and completes by names and kinds.
TEST_F(FileDialogTest, ListsAndCompletesWithoutOpeningAFile) {
  // Names that say nothing of what is in them, so only the contents could tell a type.
  WriteFile(m_dir / "picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  WriteFile(m_dir / "script", "#!/bin/sh\necho hello\n");
  WriteFile(m_dir / "zeros", std::string(64, '\0'));
  std::filesystem::create_directory(m_dir.Path() / "sub");
  const CurrentDir cwd(m_dir.Path());
  const OpenedEntries opened(m_dir.Path());

  CFileDialog dlg = ViewerDialog();
  ModalScript script([&](QWidget* pModal) {
    QDialog* pDialog = AsFileDialog(pModal);
    if (pDialog == nullptr) {
      return;
    }
    EXPECT_EQ(EnabledNames(pDialog, 4), QStringList({"picture", "script", "sub", "zeros"}));
    auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(pName, nullptr);
    pName->setFocus();
    // A name in this folder, then a whole path, as the user types them, each offered for completion.
    for (const QString& typed : {QStringLiteral("scr"), QString::fromStdString(m_dir / "ze")}) {
      pName->clear();
      for (const QChar ch : typed) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(pName, &key);
      }
      QTest::qWait(300);
      EXPECT_TRUE(pName->text().startsWith(typed)) << pName->text().toStdString();
    }
    pDialog->reject();
  });
  dlg.DoModal();

  EXPECT_EQ(opened.Take(), std::vector<std::string>{});
}

TEST_F(FileDialogTest, StoresNothingInTheUsersHomeOrConfiguration) {
  ASSERT_FALSE(g_home.home.empty());
  ASSERT_FALSE(g_home.config.empty());
  const CurrentDir cwd(m_dir.Path());
  {
    CFileDialog dlg = ViewerDialog();
    ModalScript script(ChooseFile("new"));
    ASSERT_EQ(dlg.DoModal(), IDOK);
  }
  {
    CFileDialog dlg = ViewerDialog();
    ModalScript script(Reject());
    dlg.DoModal();
  }
  QApplication::processEvents();

  EXPECT_EQ(EntriesUnder(g_home.home), std::vector<std::string>{});
  EXPECT_EQ(EntriesUnder(g_home.config), std::vector<std::string>{});
}

// Ends the file system when the test has waited too long, so that a dialog that waits on it gives
// up, and the test fails with the time it took instead of hanging.
class Watchdog {
public:
  Watchdog(SlowFileSystem& fs, std::chrono::milliseconds limit)
      : m_thread([this, &fs, limit] {
          std::unique_lock lock(m_mutex);
          if (!m_done.wait_for(lock, limit, [this] { return m_bDone; })) {
            fs.Abort();
          }
        }) {}
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() {
    {
      std::lock_guard lock(m_mutex);
      m_bDone = true;
    }
    m_done.notify_one();
    m_thread.join();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_bDone = false;
  std::thread m_thread;
};

// In a folder of a file system that answers slowly, or not at all, as a stale network mount does:
// the rest of the folder lists at once and the dialog closes at once. ctest runs these on their own
// (file_dialog_slow_fs_test), skipped where no FUSE file system can be mounted.
class SlowFolderTest : public FileDialogTest {
protected:
  static void SetUpTestSuite() {
    std::string why;
    if (!SlowFileSystem::Available(&why)) {
      std::fprintf(stderr, "SKIPPED: no FUSE file system can be mounted here: %s\n", why.c_str());
      std::fflush(stderr);
      std::_Exit(77);
    }
  }
};

struct SlowEntryCase {
  const char* name;
  int nSlowDelayMs;  // the slow entry's stat
  bool bChoose;      // choose a file, or press Escape
};

TEST_F(SlowFolderTest, AnEntryThatNeverAnswersHoldsUpNeitherTheListNorTheClose) {
  const SlowEntryCase cases[] = {
      {"a stat of 30 s, Escape", 30000, false},
      {"a stat that never returns, Escape", SlowFileSystem::kNever, false},
      {"a stat that never returns, a file chosen", SlowFileSystem::kNever, true},
  };
  for (const SlowEntryCase& c : cases) {
    SlowFileSystem fs(3, 0, "slow", c.nSlowDelayMs);
    ASSERT_TRUE(fs.Mounted()) << c.name;
    const CurrentDir cwd(fs.Path());
    QStringList listed;
    QElapsedTimer sinceAnswer;
    CFileDialog dlg = ViewerDialog();
    INT_PTR nResult = 0;
    qint64 nCloseMs = 0;
    {
      const Watchdog watchdog(fs, std::chrono::seconds(8));
      ModalScript script([&](QWidget* pModal) {
        listed = EnabledNames(pModal, 3);
        sinceAnswer.start();
        if (c.bChoose) {
          auto* pName = pModal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          ASSERT_NE(pName, nullptr);
          pName->setText(QStringLiteral("f00001"));
          QTest::keyClick(pName, Qt::Key_Return);
        } else {
          QTest::keyClick(pModal, Qt::Key_Escape);
        }
      });
      nResult = dlg.DoModal();
      nCloseMs = sinceAnswer.elapsed();
    }
    std::printf("%s: closed %lld ms after the key\n", c.name, static_cast<long long>(nCloseMs));
    EXPECT_TRUE(listed.contains("f00000") && listed.contains("f00001") && listed.contains("f00002"))
        << c.name << ": listed " << listed.join(", ").toStdString();
    EXPECT_LT(nCloseMs, 1000) << c.name;
    EXPECT_EQ(nResult, c.bChoose ? IDOK : IDCANCEL) << c.name;
    if (c.bChoose) {
      EXPECT_EQ(std::string(dlg.GetPathName()), (fs.Path() / "f00001").string()) << c.name;
    }
  }
}

// A typed path through an entry that never answers: the lookup goes on in the background, the
// dialog stays open and answering, and Escape ends it at once with nothing chosen.
TEST_F(SlowFolderTest, APathTypedThroughAnEntryThatNeverAnswersLeavesEscapeWorking) {
  for (const char* typed : {"hang/x", "hang"}) {
    SlowFileSystem fs(2, 0, "hang", SlowFileSystem::kNever);
    ASSERT_TRUE(fs.Mounted()) << typed;
    const CurrentDir cwd(fs.Path());
    CFileDialog dlg = ViewerDialog();
    INT_PTR nResult = 0;
    bool bOpenAfterEnter = false;
    qint64 nEnterMs = 0;
    qint64 nCloseMs = 0;
    QElapsedTimer sinceEscape;
    {
      const Watchdog watchdog(fs, std::chrono::seconds(8));
      ModalScript script([&](QWidget* pModal) {
        EnabledNames(pModal, 2);
        auto* pName = pModal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(pName, nullptr);
        pName->setText(QString::fromUtf8(typed));
        QElapsedTimer sinceEnter;
        sinceEnter.start();
        QTest::keyClick(pName, Qt::Key_Return);
        nEnterMs = sinceEnter.elapsed();
        QTest::qWait(200);
        bOpenAfterEnter = pModal->isVisible();
        sinceEscape.start();
        QTest::keyClick(pModal, Qt::Key_Escape);
      });
      nResult = dlg.DoModal();
      nCloseMs = sinceEscape.elapsed();
    }
    EXPECT_LT(nEnterMs, 1000) << typed << ": Enter held up the window";
    EXPECT_TRUE(bOpenAfterEnter) << typed;
    EXPECT_LT(nCloseMs, 1000) << typed;
    EXPECT_EQ(nResult, IDCANCEL) << typed;
    EXPECT_TRUE(dlg.GetPathName().IsEmpty()) << typed;
  }
}

struct OvertakeCase {
  const char* name;
  int nSlowDelayMs;  // the lookup of the typed "slow"
  std::function<void(QWidget* pModal, const std::filesystem::path& other)> next;  // what the user does then
  const char* chosen;  // the name chosen in the end, in the mount or in the other folder
  bool bInOther;
};

// A typed name whose lookup stalls, as on a hung mount, holds up nothing the user does next: another
// name typed, or a double-click, is taken at once, and the stalled answer, if it ever comes, is
// dropped.
TEST_F(SlowFolderTest, ALookupInFlightIsOvertakenByWhatTheUserDoesNext) {
  const auto typeAndEnter = [](QWidget* pModal, const QString& text) {
    auto* pName = pModal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(pName, nullptr);
    pName->setText(text);
    QTest::keyClick(pName, Qt::Key_Return);
  };
  const OvertakeCase cases[] = {
      {"a listed name typed", SlowFileSystem::kNever,
       [&](QWidget* pModal, const std::filesystem::path&) { typeAndEnter(pModal, QStringLiteral("f00001")); },
       "f00001", false},
      {"a double-click", SlowFileSystem::kNever,
       [](QWidget* pModal, const std::filesystem::path&) {
         QListView* pView = ListOf(pModal);
         ASSERT_NE(pView, nullptr);
         const QPoint at = pView->visualRect(RowShown(pView, QStringLiteral("f00002"))).center();
         QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, at);
         QTest::mouseDClick(pView->viewport(), Qt::LeftButton, {}, at);
       },
       "f00002", false},
      // The stall ends while the user is elsewhere: its answer ("slow" is a file) must not end the
      // dialog.
      {"a folder typed, and the stall ends", 1500,
       [&](QWidget* pModal, const std::filesystem::path& other) {
         typeAndEnter(pModal, QString::fromStdString(other.string()));
         EXPECT_EQ(ShownFolder(pModal), QString::fromStdString(other.string()));
         EXPECT_FALSE(QTest::qWaitFor([&] { return !pModal->isVisible(); }, 2500))
             << "the stalled answer taken";
         ChooseFile(QStringLiteral("a.bin"))(pModal);
       },
       "a.bin", true},
  };
  const std::filesystem::path other = std::filesystem::canonical(m_dir.Path());
  WriteFile(m_dir / "a.bin", "x");
  for (const OvertakeCase& c : cases) {
    SlowFileSystem fs(3, 0, "slow", c.nSlowDelayMs);
    ASSERT_TRUE(fs.Mounted()) << c.name;
    const CurrentDir cwd(fs.Path());
    CFileDialog dlg = ViewerDialog();
    INT_PTR nResult = 0;
    QElapsedTimer sinceNext;
    qint64 nTakenMs = -1;
    {
      const Watchdog watchdog(fs, std::chrono::seconds(8));
      ModalScript script([&](QWidget* pModal) {
        EnabledNames(pModal, 4);
        typeAndEnter(pModal, QStringLiteral("slow"));
        ASSERT_TRUE(pModal->isVisible()) << c.name << ": the lookup of \"slow\" answered";
        sinceNext.start();
        c.next(pModal, other);
        if (!c.bInOther) {
          nTakenMs = sinceNext.elapsed();
        }
      });
      nResult = dlg.DoModal();
    }
    if (nTakenMs >= 0) {
      std::printf("%s: taken %lld ms after it, the lookup still in flight\n", c.name,
                  static_cast<long long>(nTakenMs));
      EXPECT_LT(nTakenMs, 1000) << c.name;
    }
    EXPECT_EQ(nResult, IDOK) << c.name;
    EXPECT_EQ(std::string(dlg.GetPathName()), ((c.bInOther ? other : fs.Path()) / c.chosen).string())
        << c.name;
  }
}

// A folder of 200 entries whose every stat takes 50 ms, as on a slow network: its names and kinds
// come with the listing, so it lists at once, and no entry is asked for its attributes twice.
TEST_F(SlowFolderTest, ASlowFolderListsAtOnceAndEachEntryIsStatedAtMostOnce) {
  SlowFileSystem fs(200, 50);
  ASSERT_TRUE(fs.Mounted());
  const CurrentDir cwd(fs.Path());
  CFileDialog dlg = ViewerDialog();
  int nListed = 0;
  {
    const Watchdog watchdog(fs, std::chrono::seconds(10));
    ModalScript script([&](QWidget* pModal) {
      nListed = static_cast<int>(EnabledNames(pModal, 200).size());
      QTest::keyClick(pModal, Qt::Key_Escape);
    });
    dlg.DoModal();
  }
  EXPECT_EQ(nListed, 200);
  int nMost = 0;
  std::string most;
  for (const auto& [name, count] : fs.StatCounts()) {
    if (count > nMost) {
      nMost = count;
      most = name;
    }
  }
  EXPECT_LE(nMost, 1) << most << " was stated " << nMost << " times";
}

}  // namespace

// A file named from outside the window, on the command line or dropped on it: opened on the
// window's next tick as a chosen file is, and refused, never created, where nothing is.

#include "framework/WinApp.h"
#include "framework/qt/Modeless.h"
#include "support/Fixtures.h"
#include "support/ModalScript.h"
#include "support/ViewerState.h"
#include "viewer/DumpDlg.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Runs a real CDumpDlg without a modal loop and checks when a path handed in from outside takes
// effect. The path, set before the window is shown or dropped on it later, appears in the IDC_PATH
// label at once, while the list and the address change at the next timer message. StartWith stops
// the real timer, so the tests send that message themselves through Tick and can look at the
// window in between. A refusal comes out of the same tick as a message box, which a ModalScript
// has to read.
class ViewerOutside : public ::testing::Test {
protected:
  // The application's pointer goes first, so it never refers to a dialog that is being destroyed
  // with the fixture.
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    if (m_dlg.GetSafeHwnd() != nullptr) {
      m_dlg.DestroyWindow();
    }
  }
  // The window as the program starts it for "vemo PATH", before its first tick.
  void StartWith(const std::string& path) {
    m_dlg.m_strOpenPath = path.c_str();
    ASSERT_TRUE(qtport::ShowModeless(m_dlg));
    // Otherwise a real timer message, delivered while a test lets events run, could open the file
    // before the checks made ahead of the tick.
    m_dlg.KillTimer(DUMP_TIMER_ID);
    AfxGetApp()->m_pMainWnd = &m_dlg;
  }
  // SendMessage returns once the handler has run, so results can be checked on the next line.
  void Tick() { m_dlg.SendMessage(WM_TIMER, DUMP_TIMER_ID); }
  [[nodiscard]] QString Address() const {
    auto* pEdit = qobject_cast<QLineEdit*>(m_state.m_editAddress.GetSafeHwnd());
    return pEdit != nullptr ? pEdit->text() : QString();
  }
  [[nodiscard]] std::string Label(int nID) const {
    return m_dlg.GetDlgItem(nID)->GetWindowText().GetString();
  }

  // Members are destroyed in reverse order: m_state, which refers to m_dlg, goes first and the
  // directory last.
  ScratchDir m_dir;
  CDumpDlg m_dlg;
  ViewerState m_state{m_dlg};
};

TEST_F(ViewerOutside, AFileOnTheCommandLineOpensOnTheFirstTick) {
  const std::string path = WriteFile(m_dir / "file", CountingBytes(12345));
  StartWith(path);
  EXPECT_EQ(Label(IDC_PATH), path);
  EXPECT_EQ(m_state.m_listDump.GetCount(), 0) << "not before the tick";

  Tick();
  EXPECT_EQ(m_state.m_listDump.GetCount(), 5000);
  EXPECT_EQ(Address(), "0");
  // The last address is the size less one in hexadecimal: 12344 is 3038. The list holds just the
  // first 5000 bytes.
  EXPECT_EQ(Label(IDC_LAST_ADDRESS), "/ 3038");
}

TEST_F(ViewerOutside, APathOnTheCommandLineWhereNothingIsIsRefusedAndNotCreated) {
  struct RefusedCase {
    const char* pszName;
    std::string path;
    const char* pszReason;
  };
  // The link's target is left out on purpose: an open that creates files would make "nowhere"
  // through the link, which the last check would notice.
  std::filesystem::create_symlink(m_dir / "nowhere", m_dir / "dangling");
  std::filesystem::create_directory(m_dir / "folder");
  const RefusedCase cases[] = {
      {"missing", m_dir / "missing", "そのようなファイルやディレクトリはありません"},
      {"dangling link", m_dir / "dangling", "そのようなファイルやディレクトリはありません"},
      {"folder", m_dir / "folder", "ディレクトリです"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    // From the second case on, the window of the case before is still up, and the same dialog
    // object is shown again.
    if (m_dlg.GetSafeHwnd() != nullptr) {
      m_dlg.DestroyWindow();
    }
    StartWith(c.path);
    QString text;
    // Must stand before Tick, which does not return while the message box is open.
    ModalScript script(ReadMessageBox(&text));
    Tick();
    EXPECT_TRUE(script.Wait());
    EXPECT_TRUE(text.contains(QString::fromStdString(c.path))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.pszReason))) << text.toStdString();
    EXPECT_EQ(m_state.m_listDump.GetCount(), 0);
    EXPECT_EQ(Label(IDC_PATH), "");
  }
  EXPECT_FALSE(std::filesystem::exists(m_dir / "missing"));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "nowhere"));
}

// Drops urls on pTarget, a real drop as the window system delivers it after the drag entered, with
// the paths as text too, as file managers give them; whether the drag was taken.
bool Drop(QWidget* pTarget, const QList<QUrl>& urls) {
  // The events keep only a pointer to the data, so it has to outlive both.
  QMimeData data;
  data.setUrls(urls);
  data.setText(urls.front().toString());
  const QPoint pos(pTarget->width() / 2, pTarget->height() / 2);
  QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(pTarget, &enter);
  if (!enter.isAccepted()) {
    return false;
  }
  QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(pTarget, &drop);
  return drop.isAccepted();
}

QUrl Local(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path));
}

TEST_F(ViewerOutside, AFileDroppedOnTheWindowOrAnyControlOpensAsOneNamedOnTheCommandLine) {
  const std::string first = WriteFile(m_dir / "first", CountingBytes(12345));
  const std::string second = WriteFile(m_dir / "second", CountingBytes(10));
  StartWith("");
  struct DropCase {
    const char* pszName;
    QWidget* pTarget;
    QList<QUrl> urls;
    const std::string& opened;
    int nItems;
  };
  // The two files alternate, so a drop that did nothing would leave the previous count, 5000 or
  // 10, and fail. Of several files the first is opened.
  const DropCase cases[] = {
      {"on the window", m_dlg.GetSafeHwnd(), {Local(first)}, first, 5000},
      {"on the list", m_state.m_listDump.GetSafeHwnd(), {Local(second)}, second, 10},
      // An edit box would take the text of the drop.
      {"on the address box, several",
       m_state.m_editAddress.GetSafeHwnd(),
       {Local(first), Local(second)},
       first,
       5000},
      {"on the excerpt box", m_state.m_editChars.GetSafeHwnd(), {Local(second)}, second, 10},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    // From the second case on this is "0", so text dropped into the address box would show as a
    // change.
    const QString address = Address();
    ASSERT_TRUE(Drop(c.pTarget, c.urls));
    EXPECT_EQ(Label(IDC_PATH), c.opened);
    EXPECT_EQ(Address(), address) << "not before the tick";
    Tick();
    EXPECT_EQ(m_state.m_listDump.GetCount(), c.nItems);
    EXPECT_EQ(Address(), "0");
  }
}

TEST_F(ViewerOutside, ADroppedFolderOrRemoteFileIsRefusedAndNothingIsCreated) {
  std::filesystem::create_directory(m_dir / "folder");
  // With 100 items listed first, the count of 0 after the first refusal shows that the list was
  // emptied.
  StartWith(WriteFile(m_dir / "file", CountingBytes(100)));
  Tick();
  struct RefusedCase {
    QUrl url;
    std::string shown;
    const char* pszReason;
  };
  const RefusedCase cases[] = {
      {Local(m_dir / "folder"), m_dir / "folder", "ディレクトリです"},
      {Local(m_dir / "missing"), m_dir / "missing", "そのようなファイルやディレクトリはありません"},
      {QUrl("sftp://localhost/tmp/file"), "sftp://localhost/tmp/file",
       "そのようなファイルやディレクトリはありません"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.shown);
    // The drop itself is taken even for a path that cannot be opened; the refusal follows at the
    // tick.
    ASSERT_TRUE(Drop(m_dlg.GetSafeHwnd(), {c.url}));
    QString text;
    ModalScript script(ReadMessageBox(&text));
    Tick();
    EXPECT_TRUE(script.Wait());
    EXPECT_TRUE(text.contains(QString::fromStdString(c.shown))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.pszReason))) << text.toStdString();
    EXPECT_EQ(m_state.m_listDump.GetCount(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(m_dir / "missing"));
  // Used as a file name, the URL would be a relative path beginning with a folder "sftp:" in the
  // working directory.
  EXPECT_FALSE(std::filesystem::exists("sftp:"));

  // A drop of text alone is no file: the window does not take it.
  QMimeData text;
  // Built by hand because Drop always adds URLs to its data.
  text.setText("/etc/passwd");
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_dlg.GetSafeHwnd(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

}  // namespace

// A file named from outside the window: on the command line, opened on the window's first tick as
// a chosen file is, and refused, never created, where nothing is.

#include "framework/WinApp.h"
#include "framework/qt/Modeless.h"
#include "support/Fixtures.h"
#include "support/ModalScript.h"
#include "support/ViewerState.h"
#include "viewer/DumpDlg.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class ViewerOutside : public ::testing::Test {
protected:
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
    m_dlg.KillTimer(DUMP_TIMER_ID);
    AfxGetApp()->m_pMainWnd = &m_dlg;
  }
  void Tick() { m_dlg.SendMessage(WM_TIMER, DUMP_TIMER_ID); }
  [[nodiscard]] QString Address() const {
    auto* pEdit = qobject_cast<QLineEdit*>(m_state.m_editAddress.GetSafeHwnd());
    return pEdit != nullptr ? pEdit->text() : QString();
  }
  [[nodiscard]] std::string Label(int nID) const {
    return m_dlg.GetDlgItem(nID)->GetWindowText().GetString();
  }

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
  EXPECT_EQ(Label(IDC_LAST_ADDRESS), "/ 3038");
}

TEST_F(ViewerOutside, APathOnTheCommandLineWhereNothingIsIsRefusedAndNotCreated) {
  struct RefusedCase {
    const char* pszName;
    std::string path;
    const char* pszReason;
  };
  std::filesystem::create_symlink(m_dir / "nowhere", m_dir / "dangling");
  std::filesystem::create_directory(m_dir / "folder");
  const RefusedCase cases[] = {
      {"missing", m_dir / "missing", "No such file or directory"},
      {"dangling link", m_dir / "dangling", "No such file or directory"},
      {"folder", m_dir / "folder", "Is a directory"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    if (m_dlg.GetSafeHwnd() != nullptr) {
      m_dlg.DestroyWindow();
    }
    StartWith(c.path);
    QString text;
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

}  // namespace

#pragma once

// The main window as the program shows it, modeless so that a test reaches it between events. The
// test ticks by itself, so that no tick comes between two of its steps; files are chosen through
// the real file dialog and opened by the window's own tick.

#include "framework/WinApp.h"
#include "framework/qt/Modeless.h"
#include "support/Fixtures.h"
#include "support/ModalScript.h"
#include "support/ViewerState.h"
#include "viewer/DumpDlg.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

#include <string>

class ViewerFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(qtport::ShowModeless(m_dlg));
    m_dlg.KillTimer(DUMP_TIMER_ID);
    // The file dialog opens over the main window.
    AfxGetApp()->m_pMainWnd = &m_dlg;
  }
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    if (m_dlg.GetSafeHwnd() != nullptr) {
      m_dlg.DestroyWindow();
    }
  }

  void Click(int nID) {
    CWnd* pItem = m_dlg.GetDlgItem(nID);
    ASSERT_NE(pItem, nullptr);
    auto* pButton = qobject_cast<QAbstractButton*>(pItem->GetSafeHwnd());
    ASSERT_NE(pButton, nullptr);
    pButton->click();
  }
  void Choose(const std::string& path) {
    ModalScript script(ChooseFile(QString::fromStdString(path)));
    Click(IDC_SELECT_FILE);
    EXPECT_TRUE(script.Done());
  }
  void Tick() { m_dlg.SendMessage(WM_TIMER, DUMP_TIMER_ID); }
  // Chosen and opened, at page 0.
  void View(const std::string& path) {
    Choose(path);
    Tick();
  }

  [[nodiscard]] static QString Shown(const CEdit& edit) {
    auto* pEdit = qobject_cast<QLineEdit*>(edit.GetSafeHwnd());
    return pEdit != nullptr ? pEdit->text() : QStringLiteral("<no line edit>");
  }
  [[nodiscard]] QString Address() const { return Shown(m_state.m_editAddress); }
  [[nodiscard]] QString Chars() const { return Shown(m_state.m_editChars); }
  [[nodiscard]] int Items() const { return m_state.m_listDump.GetCount(); }

  ScratchDir m_dir;
  CDumpDlg m_dlg;
  ViewerState m_state{m_dlg};
};

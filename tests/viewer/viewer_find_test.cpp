// The find box, opened by Ctrl+F and F3 in the window: what it takes, where it searches from, how
// it shows a hit and a miss, and a long search that the window outlives and Escape stops.

#include "support/Fixtures.h"
#include "support/Widgets.h"
#include "viewer/ViewerFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

enum class How { Hex, Text, Cancel };

// What the find box did with one search.
struct FindBox {
  QString opened;  // what it opened with
  QString line;    // its line when it stayed up
  bool bClosed = false;
};

QString Line(QWidget* pModal) {
  return QString::fromStdString(
      CWnd::FromHandle(pModal)->GetDlgItem(IDC_FIND_MESSAGE)->GetWindowText().GetString());
}

// Types text into the box unless it is null (as F3 leaves it), presses the button of how, waits for
// the search to end, and closes a box that stayed up with Escape.
ModalScript::Answer Search(const QString& text, How how, FindBox* pSeen) {
  return [text, how, pSeen](QWidget* pModal) {
    CWnd* pBox = CWnd::FromHandle(pModal);
    auto* pEdit = qobject_cast<QLineEdit*>(pBox->GetDlgItem(IDC_FIND_WHAT)->GetSafeHwnd());
    ASSERT_NE(pEdit, nullptr);
    pSeen->opened = pEdit->text();
    if (!text.isNull()) {
      pEdit->selectAll();
      QTest::keyClick(pEdit, Qt::Key_Delete);
      QInputMethodEvent commit;
      commit.setCommitString(text);
      QApplication::sendEvent(pEdit, &commit);
      if (how == How::Hex) {
        QTest::keyClick(pEdit, Qt::Key_Return);
      } else if (how == How::Text) {
        qobject_cast<QAbstractButton*>(pBox->GetDlgItem(IDC_FIND_AS_TEXT)->GetSafeHwnd())->click();
      }
    }
    // A search ends with the box closed or a line that is not the one of a search that runs.
    EXPECT_TRUE(QTest::qWaitFor(
        [pModal] { return !pModal->isVisible() || Line(pModal) != QStringLiteral("検索中..."); }, 10000));
    pSeen->bClosed = !pModal->isVisible();
    if (!pSeen->bClosed) {
      pSeen->line = Line(pModal);
      QTest::keyClick(pEdit, Qt::Key_Escape);
      EXPECT_FALSE(pModal->isVisible());
    }
  };
}

class ViewerFind : public ViewerFixture {
protected:
  FindBox Find(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text, How how) {
    FindBox seen;
    ModalScript script(Search(text, how, &seen));
    QTest::keyClick(m_state.m_listDump.GetSafeHwnd(), key, modifiers);
    EXPECT_TRUE(script.Done()) << "the box opened";
    return seen;
  }
  // F3 on a search that hits: the box may end before anything answers it.
  void FindNextHit() {
    KeyToList(Qt::Key_F3);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));
  }
  void KeyToList(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(m_state.m_listDump.GetSafeHwnd(), key, modifiers);
  }
};

// "テスト" in Shift-JIS across the first two pages and again on the third; "ABC" between them.
std::string Fixture() {
  std::string bytes(12345, '.');
  const std::string test = "\x83\x65\x83\x58\x83\x67";
  bytes.replace(4998, test.size(), test);   // 1386 to 138b
  bytes.replace(7000, 3, "ABC");            // 1b58
  bytes.replace(11000, test.size(), test);  // 2af8
  return bytes;
}

TEST_F(ViewerFind, FindsForwardFromTheByteAfterTheSelectionAcrossPages) {
  View(WriteFile(m_dir / "file", Fixture()));
  struct Step {
    Qt::Key key;
    const char* pszTyped;  // nullptr: F3, which types nothing
    How how;
    const char* pszAddress;  // where the selection is after it
    LONGLONG nPageStart;
    const char* pszLine;  // the box's line when it stays up
  };
  const Step steps[] = {
      {Qt::Key_F, "83 65 83 58", How::Hex, "1386", 0, nullptr},  // a hit across two pages
      {Qt::Key_F3, nullptr, How::Hex, "2af8", 10000, "見つかりません"},
      {Qt::Key_F, "テスト", How::Text, "2af8", 10000, "見つかりません"},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(i);
    if (i == 1) {
      // The next, from the byte after the selection, at once.
      FindNextHit();
      EXPECT_EQ(Address(), "2af8");
      EXPECT_EQ(m_state.m_nPageStart, 10000);
    }
    const FindBox seen =
        Find(step.key, step.key == Qt::Key_F ? Qt::ControlModifier : Qt::NoModifier,
             step.pszTyped != nullptr ? QString::fromUtf8(step.pszTyped) : QString(), step.how);
    EXPECT_EQ(seen.bClosed, step.pszLine == nullptr);
    if (step.pszLine != nullptr) {
      EXPECT_EQ(seen.line, QString::fromUtf8(step.pszLine));
    }
    EXPECT_EQ(Address(), step.pszAddress);
    EXPECT_EQ(m_state.m_nPageStart, step.nPageStart);
  }

  // Text as Shift-JIS, and ASCII, which reads the same; the box opens with the last search.
  KeyToList(Qt::Key_Home, Qt::ControlModifier);
  FindBox seen = Find(Qt::Key_F, Qt::ControlModifier, QStringLiteral("テスト"), How::Text);
  EXPECT_EQ(seen.opened, QStringLiteral("テスト"));
  EXPECT_EQ(Address(), "1386");
  seen = Find(Qt::Key_F, Qt::ControlModifier, QStringLiteral("ABC"), How::Text);
  EXPECT_EQ(Address(), "1b58");
  EXPECT_EQ(Chars().left(5), "  ABC");
  // The same digits as bytes are other bytes.
  seen = Find(Qt::Key_F, Qt::ControlModifier, QStringLiteral("ABC"), How::Hex);
  EXPECT_FALSE(seen.bClosed);
  EXPECT_EQ(seen.line, QStringLiteral("16進のﾊﾞｲﾄとして読めません"));
}

TEST_F(ViewerFind, RefusesWhatItCannotSearchForAndNothingChanges) {
  View(WriteFile(m_dir / "file", Fixture()));
  const QString kNotHex = QStringLiteral("16進のﾊﾞｲﾄとして読めません");
  struct RefusalCase {
    const char* pszTyped;
    How how;
    QString line;
  };
  const RefusalCase cases[] = {
      {"8", How::Hex, kNotHex},
      {"83 6", How::Hex, kNotHex},
      {"8 3", How::Hex, kNotHex},
      {"0x83", How::Hex, kNotHex},
      {"", How::Hex, QStringLiteral("探すものがありません")},
      {"", How::Text, QStringLiteral("探すものがありません")},
      {"한", How::Text, QStringLiteral("Shift-JIS にない文字があります")},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.pszTyped);
    const FindBox seen = Find(Qt::Key_F, Qt::ControlModifier, QString::fromUtf8(c.pszTyped), c.how);
    EXPECT_FALSE(seen.bClosed);
    EXPECT_EQ(seen.line, c.line);
    EXPECT_EQ(Address(), "0");
  }
}

TEST_F(ViewerFind, FindsBytesThatStraddleTwoReadsOfTheSearch) {
  // The search reads 4 MiB at a time.
  std::string bytes((4U << 20) + 10, '\0');
  bytes.replace((4U << 20) - 2, 4, "\x82\xa0\x82\xa2");
  View(WriteFile(m_dir / "file", bytes));
  const FindBox seen = Find(Qt::Key_F, Qt::ControlModifier, QStringLiteral("82a0 82a2"), How::Hex);
  EXPECT_TRUE(seen.bClosed) << seen.line.toStdString();
  EXPECT_EQ(Address(), "3ffffe");
  EXPECT_EQ(Chars().left(4), QStringLiteral("  あい"));
}

TEST_F(ViewerFind, ALongSearchShowsItsProgressAndEscapeStopsIt) {
  // 64 GiB of nothing but zeros, which a search for ff reads to the end.
  const std::string path = m_dir / "sparse";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 64LL << 30), 0);
  ::close(fd);
  View(path);
  auto* pBar = qobject_cast<QProgressBar*>(m_state.m_progress.GetSafeHwnd());
  ASSERT_NE(pBar, nullptr);

  bool bStopped = false;
  ModalScript script([&](QWidget* pModal) {
    auto* pEdit =
        qobject_cast<QLineEdit*>(CWnd::FromHandle(pModal)->GetDlgItem(IDC_FIND_WHAT)->GetSafeHwnd());
    QTest::keyClicks(pEdit, "ff");
    QTest::keyClick(pEdit, Qt::Key_Return);
    // The window goes on while the search runs: its bar moves.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_state.m_progress.GetPos() > 0; }, 10000));
    EXPECT_EQ(Line(pModal), QStringLiteral("検索中..."));
    QElapsedTimer stopping;
    stopping.start();
    QTest::keyClick(pEdit, Qt::Key_Escape);
    bStopped = !pModal->isVisible();
    // The search stops at its next read rather than running on to the end (seconds for 64 GiB).
    EXPECT_LT(stopping.elapsed(), 2000);
  });
  QTest::keyClick(m_state.m_listDump.GetSafeHwnd(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(bStopped) << "Escape ends the box at once";
  EXPECT_EQ(m_state.m_progress.GetPos(), 0);
  EXPECT_EQ(Address(), "0");
  EXPECT_EQ(m_state.m_nPageStart, 0);
}

}  // namespace

#include "framework/qt/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QRect Available() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

// What the event loop would do meanwhile, objects deleted later included.
void Settle() {
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct PlacementCase {
  const char* pszWhat;
  QSize size;
  QSize minimum;
  bool bFixed;
  std::function<QRect(const QRect&)> owner;     // its client area, from the available area; empty: none
  std::function<QRect(const QRect&)> expected;  // the window's frame, from the available area
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The offscreen screen frames every window with 2 pixels on each side.
TEST_P(PlacementTest, ShowsTheWindowFrameIncludedInsideTheAvailableArea) {
  const PlacementCase& c = GetParam();
  const QRect area = Available();
  std::unique_ptr<QWidget> pOwner;
  if (c.owner) {
    pOwner = std::make_unique<QWidget>();
    pOwner->setGeometry(c.owner(area));
    pOwner->show();
    QApplication::processEvents();
  }
  QWidget window(pOwner.get(), Qt::Dialog);
  if (c.bFixed) {
    window.setFixedSize(c.size);
  } else {
    window.setMinimumSize(c.minimum);
    window.resize(c.size);
  }
  qtport::PlaceWindow(&window, pOwner.get());
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(window.frameGeometry(), c.expected(area)) << c.pszWhat;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    ::testing::Values(
        PlacementCase{"centred on the screen",
                      {300, 200},
                      {},
                      true,
                      {},
                      [](const QRect& a) {
                        return QRect(a.left() + (a.width() - 304) / 2, a.top() + (a.height() - 204) / 2, 304,
                                     204);
                      }},
        // The owner's frame spans 8..312 across and 18..222 down.
        PlacementCase{"centred on its owner",
                      {100, 60},
                      {},
                      true,
                      [](const QRect& a) { return QRect(a.topLeft() + QPoint(10, 20), QSize(301, 201)); },
                      [](const QRect& a) { return QRect(a.topLeft() + QPoint(109, 89), QSize(104, 64)); }},
        PlacementCase{"on an owner at the edge, kept inside",
                      {200, 100},
                      {},
                      true,
                      [](const QRect& a) { return QRect(a.right() - 101, a.bottom() - 51, 100, 50); },
                      [](const QRect& a) { return QRect(a.right() - 203, a.bottom() - 103, 204, 104); }},
        // A dialog that would stand off the screen (a large scale factor) is made to fit it.
        PlacementCase{"larger than the screen, resizable",
                      {5000, 4000},
                      {100, 100},
                      false,
                      {},
                      [](const QRect& a) { return a; }},
        PlacementCase{
            "wider than the screen, resizable",
            {5000, 100},
            {100, 100},
            false,
            {},
            [](const QRect& a) { return QRect(a.left(), a.top() + (a.height() - 104) / 2, a.width(), 104); }},
        // What cannot shrink keeps its title bar on the screen.
        PlacementCase{"larger than the screen, fixed",
                      {5000, 4000},
                      {},
                      true,
                      {},
                      [](const QRect& a) { return QRect(a.topLeft(), QSize(5004, 4004)); }},
        PlacementCase{"larger than the screen, at its minimum already",
                      {5000, 4000},
                      {4000, 3000},
                      false,
                      {},
                      [](const QRect& a) { return QRect(a.topLeft(), QSize(4004, 3004)); }}));

struct ChangeCase {
  const char* pszWhat;
  bool bFixed;
  bool bMovedFirst;  // by the user, before the change of size
  QPoint expected;   // the frame's top left after the change, from the available area's
};

class PlacementAfterChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// After the window is framed: a fixed-size window that takes a new size of its own, as a message box
// does for a new font, is centred again with it; a window the user resized or moved stays put.
TEST_P(PlacementAfterChangeTest, CentresAgainOnlyWhatTheUserLeftAlone) {
  const ChangeCase& c = GetParam();
  const QRect area = Available();
  QWidget owner;
  owner.setGeometry(QRect(area.topLeft() + QPoint(10, 20), QSize(301, 201)));
  owner.show();
  Settle();
  QWidget window(&owner, Qt::Dialog);
  if (c.bFixed) {
    window.setFixedSize(100, 60);
  } else {
    window.setMinimumSize(50, 50);
    window.resize(100, 60);
  }
  qtport::PlaceWindow(&window, &owner);
  window.show();
  Settle();
  ASSERT_EQ(window.frameGeometry(), QRect(area.topLeft() + QPoint(109, 89), QSize(104, 64))) << c.pszWhat;
  if (c.bMovedFirst) {
    window.setGeometry(QRect(area.topLeft() + QPoint(302, 302), window.size()));
    Settle();
  }
  if (c.bFixed) {
    window.setFixedSize(200, 120);
  } else {
    window.resize(200, 120);
  }
  Settle();
  EXPECT_EQ(window.frameGeometry(), QRect(area.topLeft() + c.expected, QSize(204, 124))) << c.pszWhat;
}

// The owner's frame spans 8..312 across and 18..222 down.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementAfterChangeTest,
    ::testing::Values(ChangeCase{"fixed, a new size of its own", true, false, {59, 59}},
                      ChangeCase{"resizable, resized by the user", false, false, {109, 89}},
                      ChangeCase{"fixed, moved by the user first", true, true, {300, 300}}));

}  // namespace

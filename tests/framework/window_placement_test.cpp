#include "framework/qt/WindowPlacement.h"

#include <QApplication>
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

}  // namespace

#include "framework/WinApp.h"
#include "support/ModalGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // In-process tests run on real widgets without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  AfxWinInit(argc, argv);
  // No test waits on a window that nothing answers.
  InstallModalGuard();
  const int result = RUN_ALL_TESTS();
  AfxWinTerm();
  return result;
}

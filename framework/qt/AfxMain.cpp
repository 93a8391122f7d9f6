/*
 * Enters the framework through AfxWinMain, whose result becomes the process's exit status.
 */
#include "framework/WinApp.h"

int main(int argc, char** argv) {
  return AfxWinMain(argc, argv);
}

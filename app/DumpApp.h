/*
 * Declares the application object whose InitInstance runs the main dialog modally.
 */
#pragma once

#include "framework/WinApp.h"

class CDumpApp final : public CWinApp {
public:
  CDumpApp() = default;

  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CDumpApp theApp;

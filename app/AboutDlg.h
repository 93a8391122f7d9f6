/*
 * Ties a dialog class to the IDD_ABOUTBOX resource, with its own message map.
 */
#pragma once

#include "framework/Dialog.h"
#include "res/resource.h"

class CAboutDlg final : public CDialog {
public:
  CAboutDlg();

  enum { IDD = IDD_ABOUTBOX };

protected:
  void DoDataExchange(CDataExchange* pDX) override;

  DECLARE_MESSAGE_MAP()
};

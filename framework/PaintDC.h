#pragma once

#include "framework/AfxTypes.h"

class CWnd;

// The sizes the system draws things at, SM_CXICON and SM_CYICON among them; 0 for others.
[[nodiscard]] int GetSystemMetrics(int nIndex);

// A device context that paints into a window; only valid while the window handles WM_PAINT.
class CDC {
public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC() = default;

  [[nodiscard]] HDC GetSafeHdc() const { return m_hDC; }
  BOOL DrawIcon(int x, int y, HICON hIcon);

  HDC m_hDC = nullptr;
};

class CPaintDC final : public CDC {
public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;

private:
  CWnd* m_pWnd;
};

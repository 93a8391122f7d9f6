/*
 * Routes work through one process-wide hook, read without a lock, so install it before other
 * threads call.
 */
#include "framework/Wait.h"

#include <utility>

namespace {
constinit AFX_WAITER g_pfnWaiter = nullptr;
}  // namespace

bool AfxWaitOutside(std::function<void()> work) {
  if (g_pfnWaiter != nullptr) return g_pfnWaiter(std::move(work));
  work();
  return true;
}

void AfxSetWaiter(AFX_WAITER pfnWaiter) {
  g_pfnWaiter = pfnWaiter;
}

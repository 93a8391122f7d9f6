#pragma once

#include <functional>

// Calls that may wait on the system for as long as it likes: a read on a network mount that has
// gone stale can take minutes, or never return. AfxWaitOutside runs work on a thread of its own and
// returns TRUE once it has run, while the windows go on answering; FALSE when the window it was
// waited for ended first. The work then finishes whenever the system lets it, by itself, and
// nothing waits for it: it must own everything it touches.
//
// The port installs the waiter (AfxWinInit); without one, as with the core alone, work runs on the
// calling thread and the call returns TRUE.
bool AfxWaitOutside(std::function<void()> work);

using AFX_WAITER = bool (*)(std::function<void()> work);
void AfxSetWaiter(AFX_WAITER pfnWaiter);

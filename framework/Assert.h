#pragma once

// Programmer errors only; never a user-facing condition.
void AfxAssertFailed(const char* expr, const char* file, int line);
#define ASSERT(expr) ((expr) ? static_cast<void>(0) : AfxAssertFailed(#expr, __FILE__, __LINE__))

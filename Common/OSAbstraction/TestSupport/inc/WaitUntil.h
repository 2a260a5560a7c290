#pragma once

#include "CallSite.h"

#include <functional>
#include <string>

// The one wait of the tests for something that happens on another thread. It polls the condition every
// millisecond, at most WAIT_UNTIL_BOUND_MS: a bound well past every time-out that a test waits out, so
// that only a hang reaches it. A wait that reaches it fails the test at the caller's line, saying what
// it waited for (what, else the condition given at that line), and answers false, so that an ASSERT_TRUE
// around the call also ends the test there.
constexpr int WAIT_UNTIL_BOUND_MS = 20000;

bool WaitUntil(const std::function<bool()>& condition, const std::string& what = {},
               CallSite where = CallSite::current());

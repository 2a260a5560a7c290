/*
 * Polls the condition on the calling thread and reports a test failure at the caller's place once
 * the bound has passed.
 */
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

bool WaitUntil(const std::function<bool()>& condition, const std::string& what, CallSite where)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_UNTIL_BOUND_MS);
    while (!condition())
    {
        // Checked only after a false condition, so one that came true during the last sleep still
        // counts.
        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
                << "waited " << WAIT_UNTIL_BOUND_MS << " ms in vain for "
                << (what.empty() ? "the condition given here" : what);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

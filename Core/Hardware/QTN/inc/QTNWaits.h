#pragma once

#include <cstdint>
#include <memory>

class WaitFProcess;

// The six waits of the line process for a line condition, in the order of their commands' tokens:
// "WRMR" (ready high), "WRSD" (shutdown low), "WRSP" (stop low), "WRST" (start low), "WRSR" (start
// request low), "WRPR" (prepare low). Each command has three tokens from its first: start, "STOP:" and
// "ACT:...?".
namespace QTNWaits
{
constexpr int32_t FIRST_TOKEN = 11507;
constexpr int32_t TOKENS_PER_WAIT = 3;
constexpr int32_t TIMEOUT_ERROR = 70;
constexpr int32_t WRMR = 0;
// The trigger raised before a "WRMR" wait starts.
constexpr int32_t TRIGGER_BEFORE_WRMR = 271;
// The order in which an abort cancels them: "WRMR", "WRSD", "WRST", "WRSR", "WRPR", "WRSP".
constexpr int32_t ABORT_ORDER[] = {0, 1, 3, 4, 5, 2};

// The wait of index (0 to 5) with its condition, its triggers and the time-out error.
std::unique_ptr<WaitFProcess> create(int32_t index);
}  // namespace QTNWaits

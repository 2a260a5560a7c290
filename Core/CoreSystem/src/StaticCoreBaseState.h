#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "StaticCoreBase.h"

class I2CDriver;

// The program-wide state of the static core base, shared by all cores. Handlers and shell commands read
// it on any thread, so the single words are atomic; the platform start and stop are serialised by the
// lock.
struct StaticCoreBaseState
{
    std::mutex platformLock;
    int32_t platformCount = 0;
    bool defaultAssertionHandlerAtStart = false;
    std::unique_ptr<I2CDriver> i2cDriver;

    std::atomic<int32_t> miscPid{-1};
    std::atomic<bool> assertionFileFree{true};
    std::atomic<int32_t> parseTimeout{-1};
    std::atomic<int32_t> parseTimeoutLength{StaticCoreBase::PARSE_TIMEOUT_MS};
    std::atomic<uint32_t> lastReportedAssertion{0};
    std::atomic<uint16_t> telnetPort{23};
};

StaticCoreBaseState& staticCoreBaseState();

/*
 * Keeps one diagnostic buffer for failed sub-actions, where an empty pointer means that the log is
 * closed. open() fills the pointer, close() empties it, and enter() writes only in between.
 */
#include "SamplerObsFail.h"

#include "DiagBuffer.h"
#include "OpSeqAction.h"
#include "Assertion.h"

#include <memory>

namespace
{
constexpr const char* NAME = "OBSFAIL";
constexpr const char* FORMAT = "%s,%s[%d], %s";
constexpr const char* HEADER = "Time,Device,Error[Num], ActionInfo";
constexpr int32_t LINES = 40;
constexpr int32_t ENTRY_SIZE = 100;

std::unique_ptr<DiagBuffer>& buffer()
{
    // A function-local static is built on first use, so it does not depend on the start-up order
    // of other globals.
    static std::unique_ptr<DiagBuffer> log;
    return log;
}
}  // namespace

void SamplerObsFail::open()
{
    if (buffer() != nullptr)
    {
        PANIC("Register Failed DiagBuffer");
        return;
    }
    buffer() = std::make_unique<DiagBuffer>(NAME, FORMAT, DIAG_FLASH, LINES, DIAG_TS_SECONDS, ENTRY_SIZE);
    buffer()->enterString(HEADER);
}

void SamplerObsFail::close()
{
    buffer().reset();
}

bool SamplerObsFail::isOpen()
{
    return buffer() != nullptr;
}

void SamplerObsFail::enter(const char* deviceName, OpSeqAction& action)
{
    // Returns before the description is built, so a closed log costs no text work.
    if (buffer() == nullptr)
        return;
    // Held in a local string so that the pointer passed below stays valid during the call.
    const std::string description = action.describe();
    buffer()->enter(nullptr, deviceName, action.getResultText(), action.getReply(), description.c_str());
}

#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "AppProcess.h"

// What the RF and the EEPROM tag handler share as job handlers of the process "TagHandler": its pid,
// learnt in INIT phase 1, and the announcement and withdrawal of a tag there. The pid is written once on
// the handler's thread and read on the registering callers' threads.
class TagJobHandlerBase : public AppProcess
{
public:
    // Phase 1: the pid of "TagHandler", which a core must have.
    void DefaultInitHandler(InitSignal* signal) override;

protected:
    TagJobHandlerBase(const char* name, uint8_t priority, uint32_t stackSize);

    int32_t getTagHandlerPid() const { return tagHandlerPid.load(); }
    // The tag of block announced to the process "TagHandler" with this program's identity (type ":"
    // serial number) and this process as its job handler; technology as TagRegistrationSig gives it.
    void announceTag(int32_t block, const std::string& name, int32_t technology) const;
    void withdrawTag(int32_t block, const std::string& name) const;

private:
    std::atomic<int32_t> tagHandlerPid{-1};
};

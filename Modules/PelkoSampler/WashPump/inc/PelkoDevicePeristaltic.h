#pragma once

#include "OpSeqDeviceGeneric.h"

#include <cstdint>

class TotabSignal;

// The sampler's peristaltic wash pumps, "PeristalticDevices". In this build the pumps are not driven: the
// device takes the pumps' commands ("~WASH:START", "~WASH:STOP") and refuses each with 502, and runs no
// job.
//
// One per program, hosted by the sampler main; everything runs on that process's thread.
class PelkoDevicePeristaltic : public OpSeqDeviceGeneric
{
    TYPED_OBJECT(PelkoDevicePeristaltic)

public:
    static constexpr int32_t REPLY_NOT_AVAILABLE = 502;
    static constexpr int32_t TOKEN_START = 19563;
    static constexpr int32_t TOKEN_STOP = 19564;

    static PelkoDevicePeristaltic* instance();

    bool handleTotabSignal(TotabSignal* signal) override;
    void doAction(uint32_t channel, bool abortRequested) override;

private:
    PelkoDevicePeristaltic();
    ~PelkoDevicePeristaltic() override;
};

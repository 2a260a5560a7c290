#pragma once

#include "OpSeqDeviceGeneric.h"

#include <cstdint>

class TotabSignal;

// The sampler's injection valve on its drive. In this build the valve is not driven: the device takes
// the valve's commands ("~VALVE:" and "VALVE:", tokens 19500 to 19510 and 19565 to 19577) and refuses
// each with 502, and runs no job.
//
// Owned by the sampler main; everything runs on that process's thread.
class InjectionValve : public OpSeqDeviceGeneric
{
    TYPED_OBJECT(InjectionValve)

public:
    static constexpr int32_t REPLY_NOT_AVAILABLE = 502;

    explicit InjectionValve(int32_t driveId);
    ~InjectionValve() override;

    bool handleTotabSignal(TotabSignal* signal) override;
    void doAction(uint32_t channel, bool abortRequested) override;

    int32_t getDriveId() const { return driveId; }

private:
    int32_t driveId;
};

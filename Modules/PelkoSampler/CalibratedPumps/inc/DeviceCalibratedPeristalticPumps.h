#pragma once

#include "OpSeqDeviceGeneric.h"

#include <cstdint>

class AcquisitionController;
class TotabSignal;

// The sampler's calibrated metering pumps (precision and high flow) with their bubble sensor. In this
// build the pumps are not driven: the device takes the whole range of the pumps' commands ("~MD:",
// tokens 19513 to 19562) and refuses each with 502, and runs no job. Its acquisition channel 7 (every
// 20 ms, to the receiver process) is defined all the same: the sampler's other sources ride on it.
//
// One per program, hosted by the sampler main; everything runs on that process's thread.
class DeviceCalibratedPeristalticPumps : public OpSeqDeviceGeneric
{
    TYPED_OBJECT(DeviceCalibratedPeristalticPumps)

public:
    static constexpr int32_t REPLY_NOT_AVAILABLE = 502;
    static constexpr int32_t FIRST_TOKEN = 19513;
    static constexpr int32_t LAST_TOKEN = 19562;

    static constexpr int32_t ACQUISITION_CHANNEL = 7;

    static DeviceCalibratedPeristalticPumps* instance();

    // In the controller's definition phase only.
    void defineAcquisition(AcquisitionController& acquisition, int32_t receiverPid);

    bool handleTotabSignal(TotabSignal* signal) override;
    void doAction(uint32_t channel, bool abortRequested) override;

private:
    DeviceCalibratedPeristalticPumps();
    ~DeviceCalibratedPeristalticPumps() override;
};

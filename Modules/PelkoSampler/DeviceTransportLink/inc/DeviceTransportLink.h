#pragma once

#include "OpSeqDeviceGeneric.h"

#include <cstdint>

class ActionTransportLink;
class TotabSignal;

// The sampler's link to the shared robot: it runs each ActionTransportLink as one move of the robot's
// concurrent transport (to a bed location or a functional position, or a needle command in Z), collects
// the returned move's trace entries and ends its action with RA_DONE, RE_VIAL_POS_NOT_VALID (a failed
// move) or RE_NEEDLE_ERROR (a failed needle command). It answers the "SERVICE:NEEDLE:" commands by such an
// action inside a robot-locked action of the transport and the Z axis.
//
// One per program, hosted by the sampler main; everything runs on that process's thread.
class DeviceTransportLink : public OpSeqDeviceGeneric
{
    TYPED_OBJECT(DeviceTransportLink)

public:
    static constexpr int32_t EVENT_DONE = 33197;
    static constexpr int32_t EVENT_FOLLOWING_DONE = 33198;
    static constexpr int32_t EVENT_FAILED = 33199;
    // The robot locks of a needle move: the transport and the Z axis.
    static constexpr uint32_t LOCK_TRANSPORT_AND_Z_AXIS = 1;

    static DeviceTransportLink* instance();

    bool handleTotabSignal(TotabSignal* signal) override;
    void doAction(uint32_t channel, bool abortRequested) override;
    void finishAction(int32_t resultCode, uint32_t channel) override;

    // The link's action for a command, or none for a token that is not the link's.
    static ActionTransportLink* actionForCommand(TotabSignal& command);

private:
    DeviceTransportLink();
    ~DeviceTransportLink() override;

    void startMove(ActionTransportLink& action, uint32_t channel);
    void collectMove(ActionTransportLink& action, uint32_t channel);
};

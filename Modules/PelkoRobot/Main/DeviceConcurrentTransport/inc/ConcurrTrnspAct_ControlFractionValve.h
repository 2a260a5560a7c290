#pragma once

#include "ConcurrentTransportAction.h"

// A client's job for the fraction-collector valve: switch it (SetNotQuery) to collect or not, or only
// report its state; on return ValveCollectMode is the valve's state. Used by the thread that holds it.
class ConcurrTrnspAct_ControlFractionValve : public ConcurrentTransportAction
{
    TYPED_OBJECT(ConcurrTrnspAct_ControlFractionValve)

public:
    ConcurrTrnspAct_ControlFractionValve();
    ConcurrTrnspAct_ControlFractionValve(int32_t handle, bool setNotQuery, bool valveCollectMode);
    ~ConcurrTrnspAct_ControlFractionValve() override;

    // The base text, then the switch and the mode.
    std::string printParams(const std::string& indent) override;

    bool SetNotQuery;
    bool ValveCollectMode;
};

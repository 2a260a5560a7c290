/*
 * Carries a fraction valve request to the transport device, with one flag choosing between setting
 * and querying and another giving the collect mode.
 */
#include "ConcurrTrnspAct_ControlFractionValve.h"

// Both flags start false, so an action built without arguments does not ask to set the valve.
ConcurrTrnspAct_ControlFractionValve::ConcurrTrnspAct_ControlFractionValve()
    : ConcurrTrnspAct_ControlFractionValve(0, false, false)
{
}

ConcurrTrnspAct_ControlFractionValve::ConcurrTrnspAct_ControlFractionValve(int32_t handle, bool setNotQuery,
                                                                           bool valveCollectMode)
    : ConcurrentTransportAction(KIND_FCVALVE, "ConcurrTrnspAct_ControlFractionValve"), SetNotQuery(setNotQuery),
      ValveCollectMode(valveCollectMode)
{
    this->handle = handle;
}

ConcurrTrnspAct_ControlFractionValve::~ConcurrTrnspAct_ControlFractionValve() = default;

std::string ConcurrTrnspAct_ControlFractionValve::printParams(const std::string& indent)
{
    // Flags print as 0 or 1 after the base's client and job fields.
    return ConcurrentTransportAction::printParams(indent) + ", SetNotQuery=" + std::to_string(SetNotQuery ? 1 : 0) +
           ", ValveCollectMode=" + std::to_string(ValveCollectMode ? 1 : 0);
}

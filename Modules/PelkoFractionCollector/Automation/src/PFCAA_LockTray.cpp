/*
 * Builds the drawer-lock action and prints its lock value and tray address after the common
 * parameters.
 */
#include "PFCAA_LockTray.h"

// This name differs from the class name, so getName() and the type name in describe() do not match
// for this action.
PFCAA_LockTray::PFCAA_LockTray() : PelkoFCAutomationAction(KIND_LOCK_TRAY, "PFCAAJOB_LOCKTRAY", 0, 0, nullptr) {}

PFCAA_LockTray::PFCAA_LockTray(int32_t internalId, int32_t clientHandle, int32_t lock, int32_t tray, int32_t rack,
                               int32_t unit, FractionCollectionHWIFSig* request)
    : PelkoFCAutomationAction(KIND_LOCK_TRAY, "PFCAAJOB_LOCKTRAY", internalId, clientHandle, request), Lock(lock),
      T(tray), R(rack), U(unit)
{
}

PFCAA_LockTray::~PFCAA_LockTray() = default;

std::string PFCAA_LockTray::printParams(const std::string& indent)
{
    return PelkoFCAutomationAction::printParams(indent) + ", Lock " + std::to_string(Lock) + ", TRU " +
           std::to_string(T) + "," + std::to_string(R) + "," + std::to_string(U);
}

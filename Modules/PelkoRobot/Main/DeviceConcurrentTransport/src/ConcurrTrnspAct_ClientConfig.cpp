/*
 * Carries a client's PID, registered ID and group to the transport device; without arguments these
 * are -1, an empty text and 0, and neither constructor sets a handle.
 */
#include "ConcurrTrnspAct_ClientConfig.h"

ConcurrTrnspAct_ClientConfig::ConcurrTrnspAct_ClientConfig() : ConcurrTrnspAct_ClientConfig(-1, "", 0) {}

ConcurrTrnspAct_ClientConfig::ConcurrTrnspAct_ClientConfig(int32_t clientPid, const char* registeredId,
                                                           int32_t ecGroup)
    : ConcurrentTransportAction(KIND_CLIENT_CONFIG, "ConcurrTrnspAct_ClientConfig"), ClientPID(clientPid),
      RegisteredID(registeredId), ECGroup(ecGroup)
{
}

ConcurrTrnspAct_ClientConfig::~ConcurrTrnspAct_ClientConfig() = default;

#pragma once

#include "ConcurrentTransportAction.h"

// A client's registration: the client ID and the event-controller group under which the concurrent
// transport knows a client key. ClientPID -1000 and -2000 stand for the commands of the sequencer lists
// of the sender's block, outside and within an analysis. Used by the thread that holds it.
class ConcurrTrnspAct_ClientConfig : public ConcurrentTransportAction
{
    TYPED_OBJECT(ConcurrTrnspAct_ClientConfig)

public:
    static constexpr int32_t SEQUENCER_KEY = -1000;
    static constexpr int32_t ANALYSIS_KEY = -2000;

    ConcurrTrnspAct_ClientConfig();
    // registeredId must outlive the action (a static text).
    ConcurrTrnspAct_ClientConfig(int32_t clientPid, const char* registeredId, int32_t ecGroup);
    ~ConcurrTrnspAct_ClientConfig() override;

    int32_t ClientPID;
    const char* RegisteredID;
    int32_t ECGroup;
};

#pragma once

#include <cstdint>
#include <map>

#include "AppProcess.h"
#include "BroadcastGroup.h"

class BroadcastRegistrationSignal;

// The Broadcast process of a core: keeps the numbered groups of its block, runs a begin/end/done cycle
// in a group on request (an AbortRequest in the abort group, a BroadcastRequest in the group it names),
// and collects the returned end signals. One per block; the block's processes find it with BroadcastPid.
// Its handlers run on its own process's thread; the block's processes reach it by signals only.
class Broadcast : public AppProcess
{
public:
    // The process "Broadcast" of the calling block (not itself a member of the abort group); panics
    // "Too many blocks" when the registry of Broadcast processes is full.
    Broadcast();
    // Ends the process if it still runs, then leaves the registry of the calling block (panics "Block not
    // found" when the block has none) and drops the groups.
    ~Broadcast() override;

    void sigHandler(SigBase* signal) override;

private:
    void handleRegistration(const BroadcastRegistrationSignal& registration);
    // A cycle in the group when it exists.
    void handleRequest(int32_t group, uint32_t reason, int32_t requester);
    // An end signal from sender; an end for a group that does not exist is ignored.
    void handleEnd(int32_t group, int32_t sender);

    std::map<int32_t, BroadcastGroup> groups;
    // The block the process was made in: its entry in the table of Broadcast pids.
    int32_t block;
};

// The calling process joins the group of its block's Broadcast process; with fast, begin signals reach
// it as fast signals.
void BroadcastRegister(bool fast, int32_t group);
// The calling process leaves the group.
void BroadcastDeregister(int32_t group);
// The Broadcast process of the calling block; 0 when the block has none (signals sent there are freed).
int32_t BroadcastPid();

#pragma once

#include "ActionTraceList.h"
#include "OpSeqActionGeneric.h"

#include <cstdint>
#include <string>

class TotabSignal;

// A client's job for the concurrent transport, the base of its six client action types and itself the
// action of the initialisation and home jobs. The client builds and executes it; the concurrent transport
// (its allocation device for allocations) runs it, fills in the results and returns it.
//
// Every action takes the next number of one program-wide counter (first 1001) as its JobID, on whichever
// thread builds it; the rest is used by the thread that holds the action.
class ConcurrentTransportAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(ConcurrentTransportAction)

public:
    // The job kinds.
    enum : int32_t
    {
        KIND_CLIENT_CONFIG = 0,
        KIND_ALLOCATE = 1,
        KIND_MOVE_TO_POS = 2,
        KIND_NEEDLE = 3,
        KIND_FCVALVE = 4,
        KIND_CALIB = 5,
        KIND_INIT = 6,
        KIND_HOME = 7,
    };
    // The reply of a failed needle job.
    static constexpr int32_t RE_CMD_FAILED = 1000;

    ConcurrentTransportAction();
    // name must outlive the action (a static text).
    ConcurrentTransportAction(int32_t kind, const char* name);
    // Answers a command that was not taken with the job's reply, aborted when it has none.
    ~ConcurrentTransportAction() override;

    const char* getResultText() override;
    // Sends the action to the allocation device (allocations) or to the concurrent transport.
    void execute() override;
    int32_t getActionCode() override { return Kind; }
    std::string describe() override;
    // "ClientID=<id>, handle=<n>, JobID=<n>".
    std::string printParams(const std::string& indent) override;
    const char* name() const { return Name; }

    // ClientPID_Alternative when set, else the process that sent the action.
    int32_t clientKey() const;
    // The command to answer at the job's end; the action no longer holds it.
    TotabSignal* takeCommand();
    // The action holds the command from now on.
    void setCommand(TotabSignal* signal);
    bool hasCommand() const { return command != nullptr; }

    int32_t Kind;
    const char* Name;
    int32_t handle = 0;
    int32_t ClientPID_Alternative = -1;
    int32_t JobID;
    bool fresh = true;
    std::string ClientID;
    int32_t temporaryHandle = 0;
    // The noteworthy results of the job and of its sub-actions.
    ActionTraceList traceList{this};

private:
    TotabSignal* command = nullptr;
};

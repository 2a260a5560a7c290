#pragma once

#include "RunnableObject.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class OpSeqActionGeneric;

// What came back of an action: its reply, of a brushless-DC action also what the drive answered, of a
// combined move its identifier, result flag and end record.
struct ReturnedJob
{
    int32_t umid = 0;
    int32_t job = 0;
    int32_t reply = 0;
    int32_t encoderValue = 0;
    int32_t resultValue = 0;
    std::string positionsText;
    std::string replyText;
    std::string startText;
    uint32_t transientMonitorWord = 0;
    std::string driveObjectName;
    int32_t resultFlag = 0;
    std::string endText;
};

// A requester process: executes the actions sent to it that are new and records those that come back.
// Its handler runs on its own thread; any thread reads what it recorded. Final: its process starts in
// the constructor, so no class may derive from it.
class ActionRequester final : public RunnableObject
{
public:
    explicit ActionRequester(int32_t block, const char* name = "ActionRequester");
    ~ActionRequester() override;
    ActionRequester(const ActionRequester&) = delete;
    ActionRequester& operator=(const ActionRequester&) = delete;

    void sigHandler(SigBase* signal) override;
    std::vector<ReturnedJob> Returned();
    // Sends the action to the requester and waits (bounded) until it has come back, calling step before
    // each look; answers what came back, or a reply of -1 when nothing did.
    ReturnedJob Finish(OpSeqActionGeneric* action, const std::function<void()>& step = {});

    int32_t pid;

private:
    std::mutex mutex;
    std::vector<ReturnedJob> returned;
};

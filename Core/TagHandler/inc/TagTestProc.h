#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "AppProcess.h"

class TagObject;
class TagTestSig;

// The process "TagTestProc" that tests one tag object end to end: it clears the tag once, then per run
// writes a text field, deactivates and reactivates the tag (which reads it back) and compares the field
// read with the one written. A TagTestSig starts the test and is answered with its outcome; a
// TagTestAbortSig ends the current wait.
//
// Runs on its own thread; the tag handler reads the current and total runs from its thread.
class TagTestProc : public AppProcess
{
public:
    static constexpr int32_t ERROR_ABORTED = 1;
    static constexpr int32_t ERROR_TIMEOUT = 2;
    static constexpr int32_t ERROR_MISMATCH = 3;
    static constexpr int32_t WAIT_LIMIT_MS = 10000;
    static constexpr int32_t WAIT_ROUND_MS = 200;

    explicit TagTestProc(TagObject* tag);
    ~TagTestProc() override;

    void sigHandler(SigBase* signal) override;

    TagObject* GetTagObject() const { return tag; }
    uint32_t GetCurrentRun() const { return currentRun; }
    uint32_t GetTotalRuns() const { return totalRuns; }
    // The name of a step: "CLEAR" to "VERIFY", "IDLE" for 8 and the end value 10.
    static const char* StepName(int32_t step);

private:
    void runTest(TagTestSig& order);
    // One step of a run: its result. written and read are the field's texts of the run.
    int32_t step(int32_t number, std::string& written, std::string& read);
    // Waits for the status (for Ready also for the tag object's image): 0, 1 aborted, 2 ran out or Error.
    int32_t waitFor(int32_t status);

    TagObject* const tag;
    // The order being run; the thread's, read by the destructor once the thread has ended.
    TagTestSig* order = nullptr;
    std::atomic<uint32_t> totalRuns{0};
    std::atomic<uint32_t> currentRun{0};
};

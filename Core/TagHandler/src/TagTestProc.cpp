/*
 * Tests one tag from a process of its own: it clears the fields, then writes a text, deactivates,
 * activates, reads back and compares as often as ordered. sigHandler takes one order at a time,
 * stays in runTest until the test ends and returns the same signal with the outcome in it. The
 * steps run through step, which leaves waiting to waitFor, the one place where an abort ends a
 * test.
 */
#include "TagTestProc.h"

#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilReceive.h"
#include "TagObject.h"
#include "TagTestAbortSig.h"
#include "TagTestSig.h"
#include "Trace.h"

#include <random>

namespace
{
TraceScope testScope("TagTest");

constexpr int32_t STATUS_INACTIVE = 0;
constexpr int32_t STATUS_READY = 2;
constexpr int32_t STATUS_ERROR = 4;
constexpr int32_t STEP_WRITE = 2;
constexpr int32_t STEP_VERIFY = 9;
constexpr size_t TEXT_LENGTH = 64;
const char* const FIELD = "ZZ";
}  // namespace

TagTestProc::TagTestProc(TagObject* tag) : AppProcess("TagTestProc", 25, 8000, 1), tag(tag) {}

// The process is killed before the order is looked at, so runTest can no longer be using it or
// hand it back.
TagTestProc::~TagTestProc()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    // A test ended in the middle of its run leaves its order behind.
    if (order != nullptr)
        order->free();
}

const char* TagTestProc::StepName(int32_t step)
{
    static const char* const names[] = {"CLEAR",      "WAIT_CLEAR", "WRITE", "WAIT_WRITE", "DEACT",
                                        "WAIT_DEACT", "ACT",        "WAIT_ACT"};
    if (step >= 0 && step < 8)
        return names[step];
    return step == STEP_VERIFY ? "VERIFY" : "IDLE";
}

void TagTestProc::sigHandler(SigBase* signal)
{
    if (auto* test = signalCast<TagTestSig>(signal))
    {
        // Held in the member while the test runs so that the destructor can free it; it is cleared
        // before the signal goes back to its sender.
        order = test;
        runTest(*test);
        order = nullptr;
        test->ReturnToSender();
    }
    else if (auto* abort = signalCast<TagTestAbortSig>(signal))
        abort->free();
    else
        handleSystemSignal(signal);
}

void TagTestProc::runTest(TagTestSig& order)
{
    const std::string& name = tag->GetTagName();
    const int32_t block = tag->GetBlock();
    TRACE_STREAM(testScope, 1, "TagTest, TEST, tag = " << name << " (" << block << "), runs = " << order.getRuns());
    totalRuns = order.getRuns();
    currentRun = 1;
    uint32_t done = 0;
    int32_t error = 0;
    int32_t last = order.getRuns() == 0 ? 0 : TagTestSig::STEP_END;
    // The fields are cleared in the first run alone; later runs start at STEP_WRITE. An order of 0
    // runs skips the loop and reports 0 runs done, no error and step 0.
    for (int32_t first = 0; error == 0 && currentRun <= totalRuns; first = STEP_WRITE)
    {
        TRACE_STREAM(testScope, 1, "TagTest, TEST_RUN, tag = " << name << " (" << block << "), run " << currentRun
                                                                << " of " << totalRuns);
        std::string written;
        std::string read;
        for (int32_t number = first; error == 0 && number <= STEP_VERIFY; ++number)
        {
            error = step(number, written, read);
            if (error != 0)
                last = number;
        }
        if (error == 0)
        {
            ++done;
            ++currentRun;
        }
    }
    TRACE_STREAM(testScope, 1, "TagTest, end TEST, tag = " << name << " (" << block << "), runs = " << done
                                                           << ", error = " << error
                                                           << ", last step = " << StepName(last));
    order.setRunsDone(done);
    order.setLastStep(last);
    order.setError(error);
}

int32_t TagTestProc::step(int32_t number, std::string& written, std::string& read)
{
    switch (number)
    {
    case 0:
        return tag->ClearFields();
    case 2:
    {
        std::minstd_rand random(OSUtil::GetMsTicks());
        // The text is one printable character repeated 64 times: a remainder of 0 gives '!' (33)
        // and 89 gives 'z' (122), so a blank never occurs.
        written.assign(TEXT_LENGTH, static_cast<char>(random() % 90 + 33));
        return tag->SetFieldFromText(FIELD, "ST", written);
    }
    case 4:
        return tag->Deactivate();
    case 5:
        return waitFor(STATUS_INACTIVE);
    case 6:
        return tag->Activate();
    case 8:
    {
        std::string type;
        return tag->GetFieldText(FIELD, type, read);
    }
    case STEP_VERIFY:
        return read == written ? 0 : ERROR_MISMATCH;
    default:  // 1, 3, 7
        return waitFor(STATUS_READY);
    }
}

int32_t TagTestProc::waitFor(int32_t status)
{
    const int filter[] = {1, static_cast<int>(TagTestAbortSig::classId())};
    for (int32_t waited = 0; waited < WAIT_LIMIT_MS; waited += WAIT_ROUND_MS)
    {
        // The receive is also the pause between two looks at the status. An abort sent while a
        // step was busy waits in the queue until here.
        if (SigBase* abort = OSUtil::Receive(filter, WAIT_ROUND_MS))
        {
            abort->free();
            return ERROR_ABORTED;
        }
        const int32_t now = tag->GetStatus();
        // The job handler is Ready before the tag object has taken the read: wait for both.
        if (now == status && (status != STATUS_READY || tag->CheckReady() == 0))
            return 0;
        if (now == STATUS_ERROR)
            return ERROR_TIMEOUT;
    }
    return ERROR_TIMEOUT;
}

/*
 * Drives the request queue against a recorded hardware side and checks what is sent, in which
 * order and with which run time. A test enqueues requests inside the bench's block, waits until
 * the hardware process has received one, then answers it by hand, and that answer lets the queue
 * send the next. Nothing goes out before the bench reports ready. The two diagnosis buffers serve
 * as the witness: one row per step of a request, and one per begin, end or failed begin of a
 * fraction.
 */
#include "DiagTestReceiver.h"
#include "FractionBeginSig.h"
#include "FractionCollectionHWActivitySig.h"
#include "FractionCollectionHWInterface.h"
#include "FractionCollectionHWReadySig.h"
#include "FractionConfigFeedBack.h"
#include "FractionEndSig.h"
#include "FractionLockTraySig.h"
#include "FractionSetPositionSig.h"
#include "OSUtilBlock.h"
#include "ProcessTestSupport.h"
#include "TraceTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A block with a diagnosis stand-in, a queue with its buffers, and a hardware side that keeps every
// request it is sent. The queue is used from processes of the block, one at a time, as its device's
// process would use it; the hardware side answers by the test's hand.
class QueueBench
{
public:
    // The block must exist before diag, which is built from it, so the order of these two members
    // matters. The queue is created through Do, so that it is made by a process of the block, like
    // all its later use.
    QueueBench() : block(OSUtil::CreateBlock("FractionQueueBench", 0, "", true)), diag(block)
    {
        // Runs on the hardware process, hence the mutex. The list takes ownership: a request is
        // deleted by Reply or, if never answered, by the destructor. The cast relies on the tests
        // sending nothing but signals of this family here.
        hardware.onSignal = [this](SigBase* signal) {
            std::lock_guard<std::mutex> guard(mutex);
            received.push_back(static_cast<FractionCollectionHWIFSig*>(signal));
        };
        hardwareProcess = std::make_unique<ScopedProcess>(hardware, "FractionHardware", block);
        Do([&] {
            queue = std::make_unique<FractionCollectionHWInterface>();
            queue->createDiagBuffers();
        });
    }
    ~QueueBench()
    {
        // The queue goes first, while its block still runs. The hardware process goes before the
        // loop, which reads the list without the lock, and the block is killed last because both
        // lived in it.
        Do([&] { queue.reset(); });
        hardwareProcess.reset();
        for (FractionCollectionHWIFSig* left : received)
            delete left;
        OSUtil::KillBlock(block);
    }

    void Do(const std::function<void()>& body) { RunInTraceBlock(block, body); }
    int32_t HardwarePid() const { return hardwareProcess->pid; }

    // The requests the hardware side has now, once count have come.
    std::vector<FractionCollectionHWIFSig*> Received(size_t count)
    {
        // Waits for at least count requests, so callers check the exact size themselves. The copy
        // holds plain pointers that the bench still owns; each is valid only until Reply answers
        // that request.
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(mutex);
            return received.size() >= count;
        }));
        std::lock_guard<std::mutex> guard(mutex);
        return received;
    }
    // Hands the hardware side's oldest request back with the reply, at the time.
    void Reply(int32_t reply, double time)
    {
        FractionCollectionHWIFSig* request = nullptr;
        {
            // The lock covers only the removal. handleReply may send the next request, and the
            // hardware process needs the mutex to file it.
            std::lock_guard<std::mutex> guard(mutex);
            ASSERT_FALSE(received.empty());
            request = received.front();
            received.erase(received.begin());
        }
        // The request is handed over by a direct call, so its reply and sender, which the log rows
        // show, are filled in here.
        request->setReply(reply);
        request->setSender(HardwarePid());
        Do([&] { queue->handleReply(request, time); });
        // handleReply leaves the request with its caller, so it is deleted here, and a test must
        // copy any id it needs beforehand.
        delete request;
    }
    void Ready()
    {
        Do([&] {
            // The pid has to be known before the report is handled, because the report sends the
            // first waiting request at once.
            queue->setHWPid(HardwarePid());
            FractionCollectionHWReadySig ready(1);
            ready.setSender(HardwarePid());
            queue->handleHWReady(&ready);
        });
    }

    // The rows of the request log without their first column (a clock time where the queue took it)
    // and without the header.
    std::vector<std::string> SigRows()
    {
        std::vector<std::string> rows;
        // The header is recognised by its start. Otherwise everything up to the first comma is
        // cut: " 2.000,2,4,-1,17," becomes "2,4,-1,17,".
        for (const std::string& row : diag.entries("FC_HWIF_Sigs"))
            if (row.rfind("SecsSince1970", 0) != 0)
                rows.push_back(row.substr(row.find(',') + 1));
        return rows;
    }
    std::vector<std::string> BofEofRows()
    {
        // The first entry is the header, there since the constructor made the buffers, so the
        // erase always has a row to remove.
        std::vector<std::string> rows = diag.entries("FC_BoF_EoF");
        rows.erase(rows.begin());
        return rows;
    }
    // Builds the row that SigRows should show. The tests expect action 1 for queued, 2 for sent, 3
    // for answered or reported, and 4 for cancelled or dropped; pid is -1 for 1 and 4. Call it
    // before the request is enqueued, since the queue may drop the request.
    std::string Row(const FractionCollectionHWIFSig& signal, int32_t action, int32_t pid, const std::string& reply = "")
    {
        return std::to_string(signal.getSigType()) + "," + std::to_string(action) + "," + std::to_string(pid) + "," +
               std::to_string(signal.getSigId()) + "," + reply;
    }

    const int32_t block;
    DiagTestReceiver diag;
    std::unique_ptr<FractionCollectionHWInterface> queue;

private:
    RecordingProcess hardware;
    std::unique_ptr<ScopedProcess> hardwareProcess;
    std::mutex mutex;
    std::vector<FractionCollectionHWIFSig*> received;
};

// The caller gets a plain pointer, and enqueueRequest takes over the request.
FractionBeginSig* Begin()
{
    return new FractionBeginSig(100.0, 0, 1, nullptr, 0.0);
}

// With sendAlways the end goes out even when no fraction is open.
FractionEndSig* End(bool sendAlways = false)
{
    auto* end = new FractionEndSig(1, 0, 1, nullptr, 0.0);
    end->sendAlways = sendAlways ? 1 : 0;
    return end;
}

TEST(FractionCollectionHWInterfaceTest, TheBuffersHaveTheirHeaderLines)
{
    QueueBench bench;
    EXPECT_EQ(std::vector<std::string>{"SecsSince1970, BoF/EoF, runTime"}, bench.diag.entries("FC_BoF_EoF"));
    EXPECT_EQ(std::vector<std::string>{"SecsSince1970, runTime, sigType, action, Pid, SigId[, reply]"},
              bench.diag.entries("FC_HWIF_Sigs"));
    const DiagTestReceiver::BufferRegistration sigs = bench.diag.registration("FC_HWIF_Sigs");
    // Six fields against seven names in the header: the leading clock time is not part of the
    // format. The other buffer likewise has two fields for three names.
    EXPECT_EQ("%6.3f,%d,%d,%d,%d,%s", sigs.format);
    EXPECT_EQ(200, sigs.lines);
    EXPECT_EQ("SecsSince1970, runTime, sigType, action, Pid, SigId[, reply]", sigs.header);
    const DiagTestReceiver::BufferRegistration bof = bench.diag.registration("FC_BoF_EoF");
    EXPECT_EQ("%d,%6.3f", bof.format);
    EXPECT_EQ(100, bof.lines);
}

TEST(FractionCollectionHWInterfaceTest, AnEndCancelsItsPendingBeginAndAnEndWithoutFractionIsDroppedUnlessSentAlways)
{
    QueueBench bench;
    // Not ready: the begin waits, the end cancels both.
    FractionBeginSig* begin = Begin();
    FractionEndSig* end = End();
    // Built before the calls, while both requests surely exist. The end shows only action 4, as it
    // cancels the begin without entering the queue itself.
    const std::vector<std::string> cancelled = {bench.Row(*begin, 1, -1), bench.Row(*begin, 4, -1),
                                                bench.Row(*end, 4, -1)};
    // Starts as true, so the check below can't pass just because the body never ran.
    bool queued = true;
    bench.Do([&] {
        EXPECT_TRUE(bench.queue->enqueueRequest(begin, 1.0));
        queued = bench.queue->enqueueRequest(end, 2.0);
    });
    EXPECT_FALSE(queued);
    EXPECT_EQ(0u, bench.queue->pendingCount());
    EXPECT_EQ(cancelled, bench.SigRows());
    // A begin that was never sent leaves no row for the fraction.
    EXPECT_TRUE(bench.BofEofRows().empty());

    bench.Ready();
    FractionEndSig* dropped = End();
    FractionEndSig* always = End(true);
    const std::vector<std::string> rows = {bench.Row(*dropped, 4, -1), bench.Row(*always, 1, -1),
                                           bench.Row(*always, 2, bench.HardwarePid())};
    bench.Do([&] {
        EXPECT_FALSE(bench.queue->enqueueRequest(dropped, 3.0));
        EXPECT_TRUE(bench.queue->enqueueRequest(always, 3.5));
    });
    ASSERT_EQ(1u, bench.Received(1).size());
    std::vector<std::string> seen = bench.SigRows();
    // Skips four rows, the three of the cancelled pair and one for the ready report.
    seen.erase(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(cancelled.size()) + 1);  // and the ready report
    EXPECT_EQ(rows, seen);
    EXPECT_TRUE(bench.BofEofRows().empty()) << "an end sent always writes no EoF row";
    bench.Reply(0, 4.0);
}

TEST(FractionCollectionHWInterfaceTest, RequestsMadeBeforeReadyGoOutOneByOneInTheirOrderWithTheRunTimeOfTheirCause)
{
    QueueBench bench;
    std::vector<FractionCollectionHWIFSig*> requests = {
        new FractionSetPositionSig(1, 1, 1, 1, 1, 1, nullptr, 0, 0.0, 0.0),
        new FractionLockTraySig(1, 1, 0, 0, nullptr, 0.0),
        new FractionCollectionHWActivitySig(2, 0.0),
    };
    // The ids are copied now because Reply deletes each request once it is answered, which leaves
    // the pointers in requests unusable.
    std::vector<int32_t> ids;
    for (FractionCollectionHWIFSig* request : requests)
        ids.push_back(request->getSigId());
    bench.Do([&] {
        for (FractionCollectionHWIFSig* request : requests)
            EXPECT_TRUE(bench.queue->enqueueRequest(request, 1.0));
    });
    EXPECT_EQ(3u, bench.queue->pendingCount());
    bench.Ready();
    // The ready report sends the first with run time 0; each reply sends the next with the reply's time.
    std::vector<FractionCollectionHWIFSig*> sent = bench.Received(1);
    // Exactly one has come although three wait: the queue keeps a single request outstanding.
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(ids[0], sent[0]->getSigId());
    EXPECT_DOUBLE_EQ(0.0, sent[0]->getRunTime());
    EXPECT_EQ(ids[0], bench.queue->getOutstandingSigId());
    bench.Reply(0, 7.25);
    sent = bench.Received(1);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(ids[1], sent[0]->getSigId());
    EXPECT_DOUBLE_EQ(7.25, sent[0]->getRunTime());
    // Neither an interrupted request nor the unnamed reply 99 stops the queue; each ends its
    // request.
    bench.Reply(1, 8.5);
    sent = bench.Received(1);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(ids[2], sent[0]->getSigId());
    EXPECT_DOUBLE_EQ(8.5, sent[0]->getRunTime());
    bench.Reply(99, 9.0);
    // 0 means that no request is outstanding.
    EXPECT_EQ(0, bench.queue->getOutstandingSigId());
    // The replies as the log names them; a reply given time 0 takes the clock's time.
    const std::vector<std::string> rows = bench.SigRows();
    // The rows are searched by content, not by place, as rows for queuing and sending lie between
    // them. In "3,3," the first number is the signal type and the second the action.
    const std::string hardware = std::to_string(bench.HardwarePid());
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "3,3," + hardware + "," + std::to_string(ids[0]) + ",DONE"));
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "4,3," + hardware + "," + std::to_string(ids[1]) + ",INTERRUPTED"));
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "5,3," + hardware + "," + std::to_string(ids[2]) + ",RE 99"));
    // The ready report itself, logged as a report of the hardware side.
    EXPECT_EQ(1, std::count_if(rows.begin(), rows.end(), [&](const std::string& row) {
                  // The ready report was made inside the bench, so its id is unknown here and the
                  // pattern accepts any number.
                  return std::regex_match(row, std::regex("11,3," + hardware + ",[0-9]+,DONE"));
              }));
}

TEST(FractionCollectionHWInterfaceTest, AFailedBeginClosesTheFractionSoTheNextEndIsDropped)
{
    QueueBench bench;
    bench.Ready();
    bench.Do([&] { EXPECT_TRUE(bench.queue->enqueueRequest(Begin(), 2.0)); });
    ASSERT_EQ(1u, bench.Received(1).size());
    EXPECT_TRUE(bench.queue->isFractionOpen());
    // Reply 3 is FAILED: the fraction counted as open from the sending of its begin, and the
    // failure takes that back.
    bench.Reply(3, 2.5);
    EXPECT_FALSE(bench.queue->isFractionOpen());
    bool queued = true;
    bench.Do([&] { queued = bench.queue->enqueueRequest(End(), 3.0); });
    EXPECT_FALSE(queued);
    // 1 marks the begin at its time 2.0 and 2 the failed begin at the reply's time 2.5. The
    // dropped end adds nothing.
    EXPECT_EQ((std::vector<std::string>{"1, 2.000", "2, 2.500"}), bench.BofEofRows());
}

TEST(FractionCollectionHWInterfaceTest, AnAbortedEndLeavesTheFractionOpenAndHeldRequestsWaitForTheRelease)
{
    QueueBench bench;
    bench.Ready();
    bench.Do([&] { EXPECT_TRUE(bench.queue->enqueueRequest(Begin(), 1.0)); });
    // Called for its wait alone: Reply needs a request that has already arrived.
    bench.Received(1);
    bench.Reply(0, 1.5);
    bench.Do([&] { EXPECT_TRUE(bench.queue->enqueueRequest(End(), 2.0)); });
    bench.Received(1);
    // Reply 2 is ABORTED, so the end did not take effect and the fraction stays open; that is why
    // the next end is accepted.
    bench.Reply(2, 2.5);
    EXPECT_TRUE(bench.queue->isFractionOpen());
    bench.Do([&] {
        // The hold comes first, as the queue is ready and idle and would otherwise send the end at
        // once.
        bench.queue->holdRequests();
        EXPECT_TRUE(bench.queue->enqueueRequest(End(), 3.0));
    });
    EXPECT_EQ(1u, bench.queue->pendingCount());
    bench.Do([&] { bench.queue->releaseRequests(); });
    const std::vector<FractionCollectionHWIFSig*> sent = bench.Received(1);
    ASSERT_EQ(1u, sent.size());
    EXPECT_DOUBLE_EQ(0.0, sent[0]->getRunTime()) << "a release sends with time 0";
    bench.Reply(0, 3.5);
    EXPECT_FALSE(bench.queue->isFractionOpen());
    // The end that went out again wrote a second EoF row; its time is the clock's.
    const std::vector<std::string> bofEof = bench.BofEofRows();
    // One begin and two ends, the aborted one included, because the row is written when an end
    // goes out and not when it succeeds.
    ASSERT_EQ(3u, bofEof.size());
    EXPECT_EQ("1, 1.000", bofEof[0]);
    EXPECT_EQ("0, 2.000", bofEof[1]);
    // rfind from position 0 tests the beginning only; the time after it comes from the clock and
    // can't be predicted.
    EXPECT_EQ(0u, bofEof[2].rfind("0,", 0));
}

TEST(FractionCollectionHWInterfaceTest, FeedBackGoesStraightToThePartnerAndNowhereWithoutOne)
{
    QueueBench bench;
    // No partner is set yet, so this feedback is neither sent nor logged; the two rows expected
    // below leave no room for it.
    bench.Do([&] { bench.queue->sendConfigFeedBack(2, 0, 0, 0, 0, 0); });
    bench.Do([&] {
        // The bench's hardware process plays the partner, so the feedback lands in the same list
        // as requests do. Ready is never called, which shows that feedback does not wait for it.
        bench.queue->setConfigPartnerPid(bench.HardwarePid());
        bench.queue->sendFillVolumeFeedBack(1, 2, 3, 4, 5, 55.5);
        bench.queue->sendConfigFeedBack(6, 1, 2, 3, 4, 5);
    });
    const std::vector<FractionCollectionHWIFSig*> sent = bench.Received(2);
    ASSERT_EQ(2u, sent.size());
    const auto* fill = signalCast<FractionConfigFeedBack>(sent[0]);
    ASSERT_NE(nullptr, fill);
    EXPECT_EQ(1, fill->messageType);
    EXPECT_DOUBLE_EQ(55.5, fill->fillVolume);
    const auto* emptied = signalCast<FractionConfigFeedBack>(sent[1]);
    ASSERT_NE(nullptr, emptied);
    EXPECT_EQ(6, emptied->messageType);
    // sendConfigFeedBack takes no volume, so the signal carries 0.
    EXPECT_DOUBLE_EQ(0.0, emptied->fillVolume);
    const std::vector<std::string> rows = bench.SigRows();
    ASSERT_EQ(2u, rows.size());
    // Feedback is logged with action 2 at once and has no row for queuing before it.
    EXPECT_EQ(bench.Row(*fill, 2, bench.HardwarePid()), rows[0]);
    EXPECT_EQ(0, bench.queue->getOutstandingSigId()) << "feedback is not a request";
}
}  // namespace

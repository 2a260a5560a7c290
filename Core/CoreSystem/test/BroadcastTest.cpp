/*
 * Drives a Broadcast process with registrations and requests and compares the exact trace lines it
 * writes with the signals its members were handed. The fixture runs one Broadcast in a test block;
 * tests add AppTestProcess members whose hooks take, keep or pass on signals, and requests are
 * sent from short-lived processes of the same block. One cycle goes from a request to a Begin and
 * End for the members, then back through their finalised Ends to a Done. Reading the trace also
 * empties it, so tests read at chosen points and compare just what came since.
 */
#include "AbortSignal.h"
#include "AppTestProcess.h"
#include "Broadcast.h"
#include "BroadcastSignal.h"
#include "CoreTestBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Added to a group number to tell GroupMember to join it: JOIN + 5 is 3005 and registers for group
// 5. The plain values the tests use, 0 and RELEASE, lie below it and so are not mistaken for a
// join.
constexpr int32_t JOIN = 3000;
constexpr int32_t RELEASE = 1;

// A Broadcast process in the test block with every trace scope of the groups switched on.
class BroadcastTest : public CoreTestBlock
{
protected:
    BroadcastTest()
    {
        for (const char* scope : {"Broadcast_Registration", "Broadcast_RequestAbort", "Broadcast_RequestBroadcast",
                                  "Broadcast_GroupRequest", "Broadcast_GroupCollectEnd", "Broadcast_GroupDone",
                                  "AppProcessDefault"})
            TraceOn(scope);
        // Broadcast has to be built by a process of the block, because BroadcastPid looks it up in
        // the caller's own block.
        InBlock([&] {
            broadcast = std::make_unique<Broadcast>();
            broadcast->Start();
        });
    }
    ~BroadcastTest() override
    {
        // Members go before the Broadcast process, since a dying member still sends it a
        // deregistration.
        members.clear();
        InBlock([&] { broadcast.reset(); });
    }

    // A new process of the test block (started), a member of the abort group when joinFlag is 1.
    AppTestProcess& Member(const char* name, int joinFlag, const std::function<bool(SigBase*)>& onSignal = nullptr)
    {
        // Built inside the block so that the process belongs to it; the reference taken below
        // stays valid when the vector grows, because just the owning pointers move.
        InBlock([&] { members.push_back(std::make_unique<AppTestProcess>(name, joinFlag)); });
        AppTestProcess& member = *members.back();
        // The hook must be in place before Start, as the handler reads it on the member's own
        // thread.
        member.onSignal = onSignal;
        member.Start();
        if (joinFlag == 1)
        {
            // A request sent before the registration is handled would find no member, so the abort
            // group's membership is awaited here. Members of other groups join later through an
            // AppTestSig.
            EXPECT_TRUE(WaitForLine(Registration(member, "REG", 1)));
        }
        return member;
    }

    // Sends signal to the Broadcast process from a process of the test block; answers that process's pid.
    int32_t SendFromBlock(SigBase* signal)
    {
        // Filled in by the sending process itself; tests need it because the trace names the
        // sender's pid, and that process is gone once the call returns.
        int32_t pid = 0;
        InBlock([&] {
            pid = OSUtil::GetCurrentPid();
            OSUtil::Send(signal, BroadcastPid());
        });
        return pid;
    }

    // Every "BRDC: " line of the Broadcast process up to now: a signal that only its default handler
    // takes marks the end.
    std::vector<std::string> BroadcastLines()
    {
        // The marker queues behind the signals sent before it, so once its default-handler line
        // appears, those signals have been handled and traced.
        SendFromBlock(new AppTestSig(0));
        EXPECT_TRUE(WaitForLine("AppProcess: recv sig in defaultHandler. No handler for this signal, delete."));
        // Takes the lines out of the record, so a second call in one test gives just what was
        // traced after the first. WaitForLine and block.Lines() leave them in place.
        return Lines("BRDC: ");
    }

    // Builds the line for kind "REG" or "DEREG". It reads the member's pid, so the text for a
    // leaving member must be made before that member is destroyed.
    static std::string Registration(const AppTestProcess& member, const char* kind, int32_t group)
    {
        return std::string("BRDC: recv BroadcastRegistration ") + kind + " from " + HexOf(member.GetPid()) +
               " for group=" + std::to_string(group);
    }

    std::unique_ptr<Broadcast> broadcast;
    std::vector<std::unique_ptr<AppTestProcess>> members;
};

// A handler that joins the group it is told (an AppTestSig with JOIN + group) and takes the broadcast
// signals of that group as a member should, finalising them.
bool GroupMember(SigBase* signal)
{
    // AppTestSig(3006) passes this check and joins group 6; a value of exactly JOIN does not, so
    // group 0 cannot be ordered this way.
    if (auto* join = signalCast<AppTestSig>(signal); join != nullptr && join->value > JOIN)
    {
        BroadcastRegister(false, join->value - JOIN);
        // Answering true means the hook has taken the signal, so freeing it is the hook's job.
        join->free();
        return true;
    }
    if (auto* broadcast = signalCast<BroadcastSignal>(signal))
    {
        // For a BroadcastEnd this sends the answer the Broadcast process counts, seen in its trace
        // as "recv BroadcastEnd"; a Begin or Done finalised here leaves no such line.
        broadcast->Finalize();
        return true;
    }
    return false;
}
}  // namespace

TEST_F(BroadcastTest, EachBlockFindsItsOwnBroadcastProcess)
{
    int32_t inBlock = 0;
    InBlock([&] { inBlock = BroadcastPid(); });
    EXPECT_EQ(broadcast->GetPid(), inBlock);
    // The test's own thread lies outside the block, so it finds no Broadcast process and gets 0,
    // the same answer the block gives after the reset below.
    EXPECT_EQ(0, BroadcastPid());
    InBlock([&] { broadcast.reset(); });
    InBlock([&] { inBlock = BroadcastPid(); });
    EXPECT_EQ(0, inBlock);
}

TEST_F(BroadcastTest, RequestsForGroupsWithoutMembersSendNothingAndCreateNoGroup)
{
    // The lambda is called on the spot so that the reason is set before the request is handed over
    // for sending.
    const int32_t abortBy = SendFromBlock([] {
        auto* request = new AbortRequest();
        request->setReason(4);
        return request;
    }());
    const int32_t broadcastBy = SendFromBlock(new BroadcastRequest(5));
    // Two receive lines and nothing else: a "created" or "distribute" line would break the
    // comparison. The second reason is 0 because that request never had one set.
    EXPECT_EQ((std::vector<std::string>{"BRDC: recv AbortRequest (request by " + HexOf(abortBy) + ", reason=4)",
                                        "BRDC: recv BroadcastRequest (request by " + HexOf(broadcastBy) + ", reason=0)"}),
              BroadcastLines());
}

TEST_F(BroadcastTest, DoneWaitsForEveryEndAndAMemberThatLeavesNoLongerCounts)
{
    // Written on the keeping member's thread and read by the test, hence atomic.
    std::atomic<SigBase*> kept{nullptr};
    AppTestProcess& finalising = Member("Finalising", 1);
    // Takes just the AbortEnd. The AbortBegin is refused and gets the system handling, so this
    // member takes part in the cycle but leaves its end outstanding.
    AppTestProcess& keeping = Member("Keeping", 1, [&](SigBase* signal) {
        if (signalCast<AbortEnd>(signal) == nullptr)
            return false;
        kept = signal;
        return true;
    });
    // Throws away the two registration lines so that the later comparisons start with the abort
    // request.
    Lines("BRDC: ");
    InBlock([] { AppProcess::requestAbort(0, 0); });
    ASSERT_TRUE(finalising.WaitForCount(2));
    ASSERT_TRUE(WaitUntil([&] { return kept.load() != nullptr; }));
    const std::string finalisingPid = HexOf(finalising.GetPid());
    ASSERT_TRUE(WaitForLine("BRDC: recv AbortEnd   from " + finalisingPid));
    std::vector<std::string> lines = BroadcastLines();
    ASSERT_FALSE(lines.empty());
    // The received end is the last line: with two members and one end back, no AbortDone may have
    // been distributed yet.
    EXPECT_EQ("BRDC: recv AbortEnd   from " + finalisingPid, lines.back());
    EXPECT_EQ((std::vector<std::string>{"AbortBegin", "AbortEnd"}), finalising.HandledNames());

    // Leaving ends the cycle for the one left.
    const std::string dereg = Registration(keeping, "DEREG", 1);
    // Destroying the member kills its process and deregisters it. The outstanding ends drop from
    // one to none, which releases the AbortDone.
    members.back().reset();
    // The kept end belongs to nobody now; in a block without core configuration it may simply go.
    kept.load()->free();
    ASSERT_TRUE(finalising.WaitForCount(3));
    // The one send line shows that the member that left gets no AbortDone.
    EXPECT_EQ((std::vector<std::string>{dereg, "BRDC:      distribute AbortDone signals for group=1",
                                        "BRDC: send AbortDone group=1 to " + finalisingPid,
                                        "BRDC:      end of distribution of AbortDone signals for group=1"}),
              BroadcastLines());
    EXPECT_EQ("AbortDone", finalising.HandledNames().back());
}

TEST_F(BroadcastTest, TwoRequestsGiveEveryMemberTwoPairsAndOneDone)
{
    AppTestProcess& member = Member("Member", 1);
    Lines("BRDC: ");
    // Suspended, the member finds both cycles queued when it runs again.
    member.Stop();
    InBlock([] {
        AppProcess::requestAbort(1, 0);
        AppProcess::requestAbort(2, 0);
    });
    // Both distributions must be over before the member runs again; otherwise it could handle the
    // first cycle alone and the order expected below would not arise.
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::string> lines = block.Lines();
        return std::count(lines.begin(), lines.end(),
                          "BRDC:      end of distribution of AbortBegin/End signals for group=1") == 2;
    }));
    member.Start();
    // Two begins, two ends and a single done make five signals.
    ASSERT_TRUE(member.WaitForCount(5));
    std::vector<std::pair<std::string, int32_t>> seen;
    // Pairs each signal with the abort count seen by the handler: the begins bring it to 1 and 2,
    // both ends still see 2, and the done finds it back at 0.
    for (const HandledSignal& entry : member.Handled())
        seen.emplace_back(entry.className, entry.abortCount);
    // The fast begin of the second cycle overtakes the end of the first.
    EXPECT_EQ((std::vector<std::pair<std::string, int32_t>>{
                  {"AbortBegin", 1}, {"AbortBegin", 2}, {"AbortEnd", 2}, {"AbortEnd", 2}, {"AbortDone", 0}}),
              seen);
    std::vector<std::string> doneLines;
    for (const std::string& line : BroadcastLines())
    {
        if (line.find("Done") != std::string::npos)
            doneLines.push_back(line);
    }
    // One distribution to one member writes three lines with "Done": its start, one send and its
    // end. A done for each of the two cycles would give six.
    EXPECT_EQ(3u, doneLines.size());
}

TEST_F(BroadcastTest, OtherGroupsRunTheSameCycleWithBroadcastSignals)
{
    AppTestProcess& member = Member("GroupMember", 0, GroupMember);
    const std::string pid = HexOf(member.GetPid());
    OSUtil::Send(new AppTestSig(JOIN + 5), member.GetPid());
    // The second join is traced but creates no group and adds no second membership, so the request
    // below still sends one Begin and one End.
    OSUtil::Send(new AppTestSig(JOIN + 5), member.GetPid());
    ASSERT_TRUE(member.WaitForCount(2));
    auto* request = new BroadcastRequest(5);
    request->setReason(9);
    // Differs from the sender's pid on purpose: the trace shows the sender, while the signals
    // handed to the member carry the requester that was set.
    request->setRequester(0x77);
    const int32_t by = SendFromBlock(request);
    // The two joins count as well, so the handled signals are joins at 0 and 1, Begin at 2, End at
    // 3 and Done at 4.
    ASSERT_TRUE(member.WaitForCount(5));
    const std::string reg = Registration(member, "REG", 5);
    EXPECT_EQ((std::vector<std::string>{reg,
                                        "BRDC:      group (id=5) created",
                                        reg,
                                        "BRDC: recv BroadcastRequest (request by " + HexOf(by) + ", reason=9)",
                                        "BRDC:      distribute BroadcastBegin/End signals for group=5",
                                        "BRDC: send BroadcastBegin               group=5 to " + pid,
                                        "BRDC: send BroadcastEnd                 group=5 to " + pid,
                                        "BRDC:      end of distribution of BroadcastBegin/End signals for group=5",
                                        "BRDC: recv BroadcastEnd   from " + pid,
                                        "BRDC:      distribute BroadcastDone signals for group=5",
                                        "BRDC: send BroadcastDone group=5 to " + pid,
                                        "BRDC:      end of distribution of BroadcastDone signals for group=5"}),
              BroadcastLines());
    const std::vector<HandledSignal> handled = member.Handled();
    ASSERT_EQ(5u, handled.size());
    EXPECT_EQ("BroadcastBegin", handled[2].className);
    EXPECT_EQ(9u, handled[2].reason);
    EXPECT_EQ(0x77, handled[3].requester);
    EXPECT_EQ("BroadcastDone", handled[4].className);
}

TEST_F(BroadcastTest, EndFromANonMemberIsTracedWithCautionAndCanCompleteAResetCycle)
{
    // The member keeps its end and registers again, which resets its outstanding ends; told to, it
    // finalises the kept end.
    std::atomic<GroupSignal*> kept{nullptr};
    AppTestProcess& member = Member("Member", 0, [&](SigBase* signal) {
        // Just the first end is kept; with kept already filled, another end would fall through to
        // GroupMember and be finalised at once.
        if (auto* end = signalCast<BroadcastEnd>(signal); end != nullptr && kept.load() == nullptr)
        {
            kept = end;
            BroadcastRegister(false, 6);
            return true;
        }
        if (auto* release = signalCast<AppTestSig>(signal); release != nullptr && release->value == RELEASE)
        {
            release->free();
            // Finalises the end long after it was handed out, by which time its cycle is already
            // closed.
            kept.load()->Finalize();
            return true;
        }
        return GroupMember(signal);
    });
    const std::string pid = HexOf(member.GetPid());
    const std::string reg = Registration(member, "REG", 6);
    OSUtil::Send(new AppTestSig(JOIN + 6), member.GetPid());
    ASSERT_TRUE(member.WaitForCount(1));
    const int32_t by = SendFromBlock(new BroadcastRequest(6));
    ASSERT_TRUE(member.WaitForCount(3));
    // The second registration must be handled before the stranger's end arrives, since it is the
    // reset of the outstanding ends that lets that end complete the cycle.
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::string> lines = block.Lines();
        return std::count(lines.begin(), lines.end(), reg) == 2;
    }));
    // An end from a process that is no member, sent plainly (so that the Broadcast process may delete it).
    const int32_t stranger = SendFromBlock(new BroadcastEnd(6));
    // Join, Begin, End and Done: the done arrives although the member has not yet answered its own
    // end.
    ASSERT_TRUE(member.WaitForCount(4));
    EXPECT_EQ("BroadcastDone", member.HandledNames().back());
    // The kept end comes back after the cycle and changes nothing.
    OSUtil::Send(new AppTestSig(RELEASE), member.GetPid());
    // This line carries no caution, because the sender is a registered member, and the comparison
    // below shows that no second done follows it.
    ASSERT_TRUE(WaitForLine("BRDC: recv BroadcastEnd   from " + pid));
    EXPECT_EQ((std::vector<std::string>{
                  reg,
                  "BRDC:      group (id=6) created",
                  "BRDC: recv BroadcastRequest (request by " + HexOf(by) + ", reason=0)",
                  "BRDC:      distribute BroadcastBegin/End signals for group=6",
                  "BRDC: send BroadcastBegin               group=6 to " + pid,
                  "BRDC: send BroadcastEnd                 group=6 to " + pid,
                  "BRDC:      end of distribution of BroadcastBegin/End signals for group=6",
                  reg,
                  "BRDC: recv BroadcastEnd   from " + HexOf(stranger) + "CAUTION: PID NOT REGISTERED FOR THIS BROADCAST-GROUP!",
                  "BRDC:      distribute BroadcastDone signals for group=6",
                  "BRDC: send BroadcastDone group=6 to " + pid,
                  "BRDC:      end of distribution of BroadcastDone signals for group=6",
                  "BRDC: recv BroadcastEnd   from " + pid}),
              BroadcastLines());
}

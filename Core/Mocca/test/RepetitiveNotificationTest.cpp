#include "FileSystemForcedLines.h"
#include "MoccaSignals.h"
#include "MoccaTestSupport.h"
#include "RepetitiveNotificationAdminProcess.h"
#include "RepetitiveNotificationSignals.h"
#include "StringTokenizer.h"
#include "TimeOverSignal.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{
struct Fired
{
    int32_t id;
    double timeMark;
    double volumeMark;
};

class RepetitiveNotificationTest : public RunTimerFixture
{
protected:
    void MakeProcesses() override
    {
        notifications = std::make_unique<RepetitiveNotificationAdminProcess>(true);
        owner = std::make_unique<StandInProcess>("RepNotOwner");
        owner->onSignal = [this](SigBase* signal) {
            std::lock_guard<std::mutex> guard(mutex);
            if (auto* start = signalCast<RepetitiveNotificationStartSignal>(signal))
                answers.push_back(start->getAccepted());
            else if (auto* stop = signalCast<RepetitiveNotificationStopSignal>(signal))
                answers.push_back(stop->getAccepted());
            else if (auto* due = signalCast<RepetitiveNotificationSignal>(signal))
                fired.push_back({due->getId(), due->getTimeMark(), due->getVolumeMark()});
        };
    }
    void StartProcesses() override
    {
        notifications->Start();
        owner->Start();
    }
    void EndProcesses() override
    {
        // The owner's handler writes to mutex, answers and fired. They are declared after the
        // processes, so implicit destruction would remove them first; ending the owner here keeps
        // them alive for as long as it can use them.
        owner.reset();
        notifications.reset();
    }

    // Sends the request as the owner and answers whether it came back accepted.
    bool Request(SigBase* request)
    {
        // A reply carries no match to its request, it is only recognised by the list growing. The
        // size must therefore be taken before sending, and one request must be answered before the
        // next goes out.
        const size_t before = Answers().size();
        RunInBlock(block, [&] { OSUtil::SendAs(request, notifications->GetPid(), owner->GetPid()); });
        EXPECT_TRUE(WaitUntil([&] { return Answers().size() > before; }));
        // A failed EXPECT does not leave the method, so the size is tested again: after a timeout
        // the result is false, and back() is not called on an empty list.
        return Answers().size() > before && Answers().back();
    }
    bool StartTime(int32_t id, double slice, bool onlyDuringRun)
    {
        return Request(new RepetitiveNotificationStartSignal(id, RepetitiveNotificationStartSignal::MODE_TIME, 0, slice,
                                                             onlyDuringRun, false, 0, 0));
    }
    // One check of the notification process, handled when it returns.
    void Check()
    {
        OSUtil::Send(new TimeOverSignal(0, nullptr, 100, 0), notifications->GetPid());
        // The stop request queues behind the time-over signal, so its reply shows that the check
        // is done. Id -1 matches none of the tests' notifications, which stay registered; the
        // reply itself adds one entry to answers.
        Request(new RepetitiveNotificationStopSignal(-1));
    }
    std::vector<bool> Answers()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return answers;
    }
    std::vector<Fired> FiredNow()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return fired;
    }
    std::string Dump()
    {
        std::string text;
        RunInBlock(block, [&] { EXPECT_TRUE(RepetitiveNotificationAdminProcess::dumpOwnBlock(text)); });
        return text;
    }
    void StartRun()
    {
        // RUNL is accepted only within an analysis, so the analysis start has to go first.
        ToRunTimer(new ClockASPSignal(true, ClockASPSignal::KIND_ANALYSIS));
        EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    }

    ManualTimers timers;
    std::unique_ptr<RepetitiveNotificationAdminProcess> notifications;
    std::unique_ptr<StandInProcess> owner;
    std::mutex mutex;
    std::vector<bool> answers;
    std::vector<Fired> fired;
};

TEST_F(RepetitiveNotificationTest, ARunBoundTimeSliceFiresAtEachSliceOfRunTimeAndIsSilentOutsideTheRun)
{
    ASSERT_TRUE(StartTime(3, 2.0, true));
    Check();
    StartRun();
    // 198 counts are 1.98 s, just short of the 2.0 s slice. The next 2 counts reach it, and 200
    // more reach the mark at 4.0 s.
    Counts(198);
    Check();
    EXPECT_TRUE(FiredNow().empty());
    Counts(2);
    Check();
    Counts(200);
    Check();
    const std::vector<Fired> marks = FiredNow();
    ASSERT_EQ(2u, marks.size());
    EXPECT_EQ(3, marks[0].id);
    EXPECT_DOUBLE_EQ(2.0, marks[0].timeMark);
    EXPECT_DOUBLE_EQ(4.0, marks[1].timeMark);
    EXPECT_EQ("RA 00000 STPR", Ask("STPR"));
    Check();
    EXPECT_EQ(2u, FiredNow().size());
}

TEST_F(RepetitiveNotificationTest, RequestsThatCannotBeKeptComeBackRefused)
{
    // A volume notification needs an announced flow.
    EXPECT_FALSE(Request(new RepetitiveNotificationStartSignal(1, 0, 50, 0, true, false, 0, 0)));
    // Id 1 is free although a start with it was refused above: a refused request takes no place.
    // These ten fill the places, so id 11 is turned down.
    for (int32_t id = 1; id <= 10; ++id)
        EXPECT_TRUE(StartTime(id, 1.0, true));
    EXPECT_FALSE(StartTime(11, 1.0, true));
    EXPECT_FALSE(Request(new RepetitiveNotificationStopSignal(12)));
    EXPECT_TRUE(Request(new RepetitiveNotificationStopSignal(10)));
}

TEST_F(RepetitiveNotificationTest, AnAlwaysNotificationCountsClockTimeFromItsStart)
{
    // An hour is far longer than the test lasts, so a mark could only come from counting checks or
    // from measuring from another zero than the start.
    ASSERT_TRUE(StartTime(1, 3600.0, false));
    for (int i = 0; i < 3; ++i)
        Check();
    StartRun();
    Check();
    EXPECT_TRUE(FiredNow().empty());
}

TEST_F(RepetitiveNotificationTest, AnnouncedFlowIsIntegratedIntoRunVolumeSlices)
{
    // The flow has to be known before the start request, which would otherwise be refused. 600000
    // a minute divided by 60000 ms gives the 10 ul per ms used below.
    RunInBlock(block, [&] { OSUtil::Send(new RepetitiveNotificationUpdateFlowSignal(600000.0), notifications->GetPid()); });
    ASSERT_TRUE(Request(new RepetitiveNotificationStartSignal(5, 0, 50, 0, true, false, 0, 0)));
    StartRun();
    // 10 ul per ms: the first slice is due after 5 ms, and each check catches up by one slice.
    EXPECT_TRUE(WaitUntil([&] {
        Check();
        return FiredNow().size() >= 2;
    }));
    const std::vector<Fired> marks = FiredNow();
    // The marks are multiples of the slice, not the volume reached when the check happened to run.
    EXPECT_DOUBLE_EQ(50.0, marks[0].volumeMark);
    EXPECT_DOUBLE_EQ(100.0, marks[1].volumeMark);
}

TEST_F(RepetitiveNotificationTest, TheDumpListsEveryUserAndNotification)
{
    ASSERT_TRUE(StartTime(2, 1.5, true));
    char user[40];
    // Going through uint32_t keeps a pid with its top bit set at eight hex digits where long has
    // 64 bits.
    std::snprintf(user, sizeof user, "   UserId: 0x%08lx\n", static_cast<unsigned long>(static_cast<uint32_t>(owner->GetPid())));
    const std::string expected = std::string("RepetitiveNotification: all users\n") + user +
                                 "     Id: 2, onlyDuringRun , VolSlice: 0.000ul, TimeSlice: 1.500sec, startVol: 0.000ul, "
                                 "startTime: 0.000sec, lastExecVol: 0.000ul, lastExecTime: 0.000sec\n";
    EXPECT_EQ(expected, Dump());

    FileSystemForcedLines lines;
    // Stays -1 when no registered function has the usage text, so a missing registration fails the
    // test too.
    int result = -1;
    RunInBlock(block, [&] {
        for (TraceFunction* function : TraceRegistry::instance().getFunctions())
            if (std::string(function->getUsage()) == "DumpRepetitiveNotification()")
            {
                StringTokenizer arguments("");
                result = function->call(arguments);
            }
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ((std::vector<std::string>{expected}), lines.Get());

    // Stopping the last notification removes the owner.
    EXPECT_TRUE(Request(new RepetitiveNotificationStopSignal(2)));
    EXPECT_EQ("RepetitiveNotification: all users\n", Dump());
}
}  // namespace

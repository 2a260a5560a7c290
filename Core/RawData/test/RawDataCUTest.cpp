// The "RAWD" result unit of a controller in a core of its own: a run of a stored source is read back
// through it, boundary records always, signal records by the controller's "RESULT:" selection, and a
// unit that the result process refuses is not made.
#include "RawDataCoreFixture.h"

#include "CloseCuSig.h"
#include "DiagTestReceiver.h"
#include "OpenCuSig.h"
#include "RunTimerNotificationSignal.h"
#include "StorageResultDataFlushSignal.h"
#include "StorageResultDataSignal.h"
#include "TimeOverSignal.h"

#include <algorithm>

namespace
{
constexpr int32_t CONTROLLER = 6;
constexpr uint32_t SOCKET = 91;

class RawDataCUTest : public RawDataCoreFixture
{
protected:
    // The block's diagnosis process, before any unit (and its cycle-time handle) is made.
    void SetUp() override
    {
        RawDataCoreFixture::SetUp();
        diag = std::make_unique<DiagTestReceiver>(block);
    }
    void TearDown() override
    {
        RawDataCoreFixture::TearDown();
        diag.reset();
    }
    // A run of source 5 with three points, stored, and written to the ring buffer by ten storage ticks.
    void StoreARun()
    {
        Describe(5, "pressure", Rational(1, 1000));
        ASSERT_EQ("RA 00000 RAWD:SIGSTOR:ADD 5", Ask("RAWD:SIGSTOR:ADD 5"));
        RunInBlock([&] { OSUtil::Send(new RunTimerRunStartSignal(100, 0, 0, 1, 7, 1, 3, 1, false), timer->GetPid()); });
        for (int32_t value = 1; value <= 3; ++value)
            SendPoint(5, value);
        RunInBlock([&] { OSUtil::Send(new RunTimerRunStopSignal(101, 0, 0, 1, 7, 1, 3, 1), timer->GetPid()); });
        // A point after the stop ends the run in the source.
        SendPoint(5, 4);
        ASSERT_TRUE(WaitUntil([&] { return Ask("RAWD:SIG:DATA? 5").find("4") != std::string::npos; }));
        RunInBlock([&] {
            for (int tick = 0; tick < 10; ++tick)
                OSUtil::Send(new TimeOverSignal(0, nullptr, 1000, 0), result->GetPid());
        });
        ASSERT_TRUE(WaitUntil([&] { return Ask("DABUF:CONUM? \"RAWD\"").rfind("RA 00000", 0) == 0; }));
    }
    void OpenUnit()
    {
        ASSERT_TRUE(Allocate("RAWD", CONTROLLER, SOCKET, storage->GetPid()));
        ToManager<OpenCuSig>(SOCKET, storage->GetPid());
    }

    std::unique_ptr<DiagTestReceiver> diag;
};

TEST_F(RawDataCUTest, AStoredRunComesBackWithItsBoundariesAndTheSelectedSourcesRecords)
{
    StoreARun();
    OpenUnit();
    // A second unit of the same controller is over the limit.
    EXPECT_FALSE(Allocate("RAWD", CONTROLLER, SOCKET + 1, storage->GetPid()));
    // Nothing selected: the boundary records alone, run start and run stop.
    ASSERT_EQ("RA 00000 DABUF:SET \"RAWD\",0", Ask("DABUF:SET \"RAWD\",0", CONTROLLER));
    EXPECT_TRUE(TavokGot({3, 4}));
    const std::vector<std::string> entries = diag->entries("CYTI");
    EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), "runstart rawd to ctrl, 0"));
    EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), "runstop rawd to ctrl, 0"));
    // With source 5 selected its data records come between them.
    ASSERT_EQ("RA 00000 RESULT:SIG:ADD 5", Ask("RESULT:SIG:ADD 5", CONTROLLER));
    ASSERT_EQ("RA 00000 DABUF:SET \"RAWD\",0", Ask("DABUF:SET \"RAWD\",0", CONTROLLER));
    ASSERT_TRUE(WaitUntil([&] { return tavok->HeaderIds().size() > 4 && tavok->HeaderIds().back() == 4; }));
    const std::vector<int> all = tavok->HeaderIds();
    const std::vector<int> second(all.begin() + 2, all.end());
    EXPECT_EQ(3, second.front());
    EXPECT_LT(2u, second.size());
    for (size_t index = 1; index + 1 < second.size(); ++index)
        EXPECT_TRUE(second[index] == 5 || second[index] == 6 || second[index] == 14 || second[index] == 15)
            << second[index];
    // The unit's pools are whole again once the controller has taken every frame.
    EXPECT_EQ("RA 00000 RESULT:~STAT 0,10,0", Ask("RESULT:~STAT? 0", CONTROLLER));
    ToManager<CloseCuSig>(SOCKET, storage->GetPid());
    EXPECT_EQ("RE 00105 RESULT:SIG:GET ", Ask("RESULT:SIG:GET", CONTROLLER));
}

TEST_F(RawDataCUTest, ASocketThatDoesNotDrainHoldsTenRecordsAndNoMoreAreAskedFor)
{
    // Thirty records of the manager's source, of a kind that is always sent, written at once.
    RunInBlock([&] {
        for (int index = 0; index < 30; ++index)
        {
            auto* signal = new StorageResultDataSignal();
            signal->SetData(new uint8_t[20](), 20, true);
            OSUtil::SendAs(signal, result->GetPid(), manager->GetPid());
        }
        OSUtil::SendAs(new StorageResultDataFlushSignal(), result->GetPid(), manager->GetPid());
    });
    ASSERT_TRUE(WaitUntil([&] { return Ask("DABUF:CONUM? \"RAWD\"") == "RA 00000 DABUF:CONUM \"RAWD\",1,30"; }));
    tavok->SetDraining(false);
    OpenUnit();
    ASSERT_EQ("RA 00000 DABUF:SET \"RAWD\",0", Ask("DABUF:SET \"RAWD\",0", CONTROLLER));
    ASSERT_TRUE(WaitUntil([&] { return tavok->HeldCount() == 10; }));
    // Every protocol signal of the unit is out: none free, ten records in flight.
    EXPECT_EQ("RA 00000 RESULT:~STAT 0,0,10", Ask("RESULT:~STAT? 0", CONTROLLER));
    EXPECT_EQ(10u, tavok->RecordCount());
}

TEST_F(RawDataCUTest, TheResultSelectionCommandsFollowTheirAllFlag)
{
    OpenUnit();
    const std::pair<const char*, const char*> exchanges[] = {
        {"RESULT:SIG:GET", "RA 00000 RESULT:SIG:GET "},
        {"RESULT:SIG:SET", "RA 00000 RESULT:SIG:SET "},
        {"RESULT:SIG:GET", "RA 00000 RESULT:SIG:GET \"ALL\""},
        {"RESULT:SIG:ADD 4", "RE 00550 RESULT:SIG:ADD 4"},
        {"RESULT:SIG:REM 4", "RE 00550 RESULT:SIG:REM 4"},
        {"RESULT:SIG:REM", "RA 00000 RESULT:SIG:REM "},
        {"RESULT:SIG:ADD 4,2", "RA 00000 RESULT:SIG:ADD 4,2"},
        {"RESULT:SIG:GET", "RA 00000 RESULT:SIG:GET 2,4"},
        {"RESULT:SIG:REM 4", "RA 00000 RESULT:SIG:REM 4"},
        {"RESULT:SIG:GET", "RA 00000 RESULT:SIG:GET 2"},
        {"RESULT:SCAN:ADD", "RA 00000 RESULT:SCAN:ADD "},
        {"RESULT:SCAN:GET", "RA 00000 RESULT:SCAN:GET \"ALL\""},
        {"RESULT:SIG:GET", "RA 00000 RESULT:SIG:GET 2"},
        {"RESULT:~STAT? 1", "RE 00502 RESULT:~STAT 1"},
    };
    for (const auto& [line, answer] : exchanges)
    {
        SCOPED_TRACE(line);
        EXPECT_EQ(answer, Ask(line, CONTROLLER));
    }
    // Another controller has no unit.
    EXPECT_EQ("RE 00105 RESULT:SIG:GET ", Ask("RESULT:SIG:GET", CONTROLLER + 1));
}
}  // namespace

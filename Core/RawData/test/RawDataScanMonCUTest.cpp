// The scan monitor "RDSCANMON" of a controller in a core of its own: its source, its cycles with the
// info record on a reserved pair and the latest scan once per cycle.
#include "RawDataCoreFixture.h"

#include "OpenCuSig.h"
#include "RawDataPointInt32Array.h"
#include "RawDataRunRecord.h"
#include "RawDataScanInfoSignal.h"
#include "RawDataScanSignal.h"
#include "RawDataTimerTickSignal.h"

namespace
{
constexpr int32_t CONTROLLER = 6;
constexpr uint32_t SOCKET = 88;

class RawDataScanMonCUTest : public RawDataCoreFixture
{
protected:
    void DescribeScan(uint16_t source)
    {
        RunInBlock([&] {
            auto description = std::make_unique<RawDataInfo>(0, Rational(1, 1000));
            description->SetSourceNumber(source);
            description->SetName("spectrum");
            auto* signal = new RawDataScanInfoSignal();
            signal->SetInfo(std::move(description));
            OSUtil::Send(signal, manager->GetPid());
        });
        ASSERT_TRUE(WaitUntil([&] {
            return Ask("RAWD:SCAN:NAME? " + std::to_string(source)).rfind("RA 00000", 0) == 0;
        }));
    }
    // A scan through the timer; a point of signal source 5 behind it tells when both are there.
    void SendScan(uint16_t source, int32_t value)
    {
        RunInBlock([&] {
            auto* signal = new RawDataScanSignal();
            auto scan = std::make_unique<RawDataPointInt32Array>(source);
            scan->AttachData(1, &value);
            signal->AppendItem(std::move(scan));
            signal->SetAdvance(1);
            signal->SetForwardPid(manager->GetPid());
            OSUtil::Send(signal, timer->GetPid());
        });
        SendPoint(5, value);
        ASSERT_TRUE(WaitUntil([&] { return Ask("RAWD:SIG:DATA? 5").find(std::to_string(value)) != std::string::npos; }));
    }
};

TEST_F(RawDataScanMonCUTest, EachCycleSendsTheInfoOnceAndThenTheLatestScanOfItsSource)
{
    Describe(5, "pressure", Rational(1, 1));
    DescribeScan(4);
    ASSERT_TRUE(Allocate("RDSCANMON", CONTROLLER, SOCKET));
    EXPECT_FALSE(Allocate("RDSCANMON", CONTROLLER, SOCKET + 1));
    ToManager<OpenCuSig>(SOCKET);
    // A monitor without a source says so with -1.
    EXPECT_EQ("RA 00000 RAWD:SCANMON:SOURCE -1", Ask("RAWD:SCANMON:SOURCE?", CONTROLLER));
    EXPECT_EQ("RE 00502 RAWD:SCANMON:SOURCE 99", Ask("RAWD:SCANMON:SOURCE 99", CONTROLLER));
    EXPECT_EQ("RA 00000 RAWD:SCANMON:SOURCE 4", Ask("RAWD:SCANMON:SOURCE 4", CONTROLLER));
    EXPECT_EQ("RA 00000 RAWD:SCANMON:SOURCE 4", Ask("RAWD:SCANMON:SOURCE?", CONTROLLER));
    EXPECT_EQ("RA 00000 RAWD:SCANMON 1", Ask("RAWD:SCANMON 1", CONTROLLER));
    EXPECT_EQ("RE 00105 RAWD:SCANMON 1", Ask("RAWD:SCANMON 1", CONTROLLER + 1));
    // Without a scan a cycle sends the info record alone.
    Ticks(10);
    EXPECT_TRUE(TavokGot({11}));
    SendScan(4, 17);
    Ticks(10);
    EXPECT_TRUE(TavokGot({11, 16}));
    // The same latest scan again in the next cycle.
    Ticks(10);
    EXPECT_TRUE(TavokGot({11, 16, 16}));
    // Switched away, the source is no longer monitored: nothing more is sent.
    EXPECT_EQ("RE 99999 RAWD:SCAN:~SOURCE 4,0", Ask("RAWD:SCAN:~SOURCE 4,0"));
    EXPECT_EQ("RA 00000 RAWD:SCANMON:SOURCE -1", Ask("RAWD:SCANMON:SOURCE?", CONTROLLER));
    Ticks(10);
    EXPECT_EQ("RA 00000 RAWD:SCANMON 1", Ask("RAWD:SCANMON?", CONTROLLER));
    EXPECT_EQ((std::vector<int>{11, 16, 16}), tavok->HeaderIds());
}
}  // namespace

// The remote peak detector in its own block: its start, commands, synthetic events, clients of both
// services on one shared detector, and the messages of other modules that it cannot place.
#include "DetectorCore.h"
#include "DisconnectSig.h"
#include "FileSystemForcedLines.h"
#include "PanicRecorder.h"
#include "RegServiceSig.h"
#include "RemoteBrokerHarness.h"
#include "RequestConnectSig.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint16_t CLIENT_1 = 0x8001;
constexpr uint16_t CLIENT_2 = 0x8002;

// The broker stand-in "Remote" and the detector beside it.
struct Detector
{
    explicit Detector(const std::vector<int32_t>& signalIds = {DetectorCore::PRIMARY})
        : remote("RemoteStandIn"), core(remote.pid(), signalIds)
    {
    }
    // Connects rsid to the service; the request comes back accepted.
    void Connect(uint16_t rsid, const char* service)
    {
        const size_t before = remote.all<RequestConnectSig>().size();
        core.From(remote.pid(), new RequestConnectSig(rsid, "P5160K:DEAAB00001", service));
        RequestConnectSig* answer = remote.waitFor<RequestConnectSig>(before);
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(0, answer->refused);
    }
    // The events sent so far, once count of them have come.
    std::vector<std::string> Events(size_t count)
    {
        if (count > 0)
            (void)remote.waitFor<PeakDet_2EventSig>(count - 1);
        std::vector<std::string> described;
        for (PeakDet_2EventSig* event : remote.all<PeakDet_2EventSig>())
            described.push_back(Describe(*event));
        return described;
    }
    // The events sent so far, after everything sent before has been handled: by the detector, which
    // answers in order, and by the stand-in, which keeps what the detector sent before its answer.
    std::vector<std::string> EventsNow()
    {
        EXPECT_TRUE(WaitUntil([&] { return core.Ask("PEAKDET1:PARAM?").rfind("R", 0) == 0; }));
        EXPECT_TRUE(remote.drain());
        return Events(0);
    }

    KeepingPeer remote;
    DetectorCore core;
};

TEST(RemotePeakDetectorProcessTest, TheStartRegistersBothServicesTheBufferAndTheTickOf100Ms)
{
    Detector detector({3, 1});
    std::vector<std::string> services;
    ASSERT_NE(nullptr, detector.remote.waitFor<RegServiceSig>(1));
    for (RegServiceSig* registration : detector.remote.all<RegServiceSig>())
    {
        services.push_back(registration->serviceName);
        EXPECT_EQ(detector.core.pid(), registration->providerPid());
    }
    EXPECT_EQ((std::vector<std::string>{"PeakDetection", "PeakDetection_2"}), services);
    const DiagTestReceiver::BufferRegistration buffer = detector.core.diag.registration("PD");
    EXPECT_EQ("%s,%s,%d,%d,%g,%g,%g", buffer.format);
    EXPECT_EQ(0, buffer.kind);
    EXPECT_EQ(200, buffer.lines);
    EXPECT_EQ((std::vector<std::string>{"PD/PE/RunTicks/PDMode/THRS/d0_old/d0_new"}), detector.core.Entries());
    const std::vector<ManualTimers::Timer> timers = detector.core.timers.Timers();
    ASSERT_EQ(1u, timers.size());
    EXPECT_EQ(100u, timers[0].timeMs);
    EXPECT_EQ(-1, timers[0].repetition);
}

TEST(RemotePeakDetectorProcessTest, TheParameterQueriesAnswerInTheirUnitsInSignalIdOrder)
{
    Detector detector({5, 1});
    detector.Connect(CLIENT_2, "PeakDetection_2");
    // 0.01 AU, 5 and -5 mAU/s (0.05 and -0.05 mAU per tick of 10 ms), 2 AU, 1.5 s (150 ticks).
    auto* message = Parameters<PeakDet_2DataSig>(CLIENT_2, 2, 10000, 500, -500, 2000000, 1500);
    message->signalId = 5;
    detector.core.From(detector.remote.pid(), message);
    const struct
    {
        const char* query;
        const char* answer;
    } cases[] = {
        // The lowest id first, with the defaults of the algorithm.
        {"PEAKDET1:PARAM?", "RA 00000 PEAKDET1:PARAM 1,0,5.000,5.00,-5.00,3000.000,0.000"},
        {"PEAKDET2:PARAM?", "RA 00000 PEAKDET2:PARAM 5,2,10.000,0.05,-0.05,2000.000,0.150"},
        {"PEAKDET3:PARAM?", "RE 00503 PEAKDET3:PARAM "},
        {"PEAKDET8:PARAM?", "RE 00503 PEAKDET8:PARAM "},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.answer, detector.core.Ask(each.query));
}

TEST(RemotePeakDetectorProcessTest, SyntheticEventsFireByRunTimeOncePerRunAndHideTheMeasuredSignal)
{
    Detector detector;
    detector.Connect(CLIENT_2, "PeakDetection_2");
    detector.core.From(detector.remote.pid(), Parameters(CLIENT_2, 1, 500000, 1, -1));
    EXPECT_EQ("RA 00000 PEAKDET:SYNTHETIC:EVENT:SET 12.345,1,1",
              detector.core.Ask("PEAKDET:SYNTHETIC:EVENT:SET 12.345,1,1"));
    EXPECT_EQ("RE 00502 PEAKDET:SYNTHETIC:EVENT:SET 13.000,0,2",
              detector.core.Ask("PEAKDET:SYNTHETIC:EVENT:SET 13,0,2"));
    // The list hides the measured signal, in a run or not.
    detector.core.Sample({{1, 0.0}}, -1);
    detector.core.Sample({{1, 1.0}}, 10);
    // Outside a run nothing fires.
    detector.core.Tick(20000);
    detector.core.RunStart(7);
    detector.core.Tick(12300);
    EXPECT_EQ((std::vector<std::string>{}), detector.EventsNow());
    // 12345 ms fires on the first tick at or after it, at 1234 ticks of 10 ms.
    detector.core.Tick(12400);
    detector.core.Tick(12500);
    EXPECT_EQ((std::vector<std::string>{"6@12340#1>32770"}), detector.EventsNow());
    // Ten more, already due, fire on one tick in time order; the one that fired stays fired.
    for (int index = 9; index >= 0; --index)
        (void)detector.core.Ask("PEAKDET:SYNTHETIC:EVENT:SET " + std::to_string(index) + ".5," + std::to_string(index % 2) + ",1");
    detector.core.Tick(13000);
    std::vector<std::string> expected{"6@12340#1>32770"};
    for (int index = 0; index <= 9; ++index)
        expected.push_back(std::string(index % 2 == 1 ? "6@" : "7@") + std::to_string(index * 1000 + 500) + "#1>32770");
    EXPECT_EQ(expected, detector.Events(11));
    // The next run fires them all again.
    detector.core.RunStop();
    detector.core.Tick(14000);
    detector.core.RunStart(8);
    detector.core.Tick(14000);
    EXPECT_EQ(22u, detector.Events(22).size());
    const std::vector<std::string> entries = detector.core.Entries();
    ASSERT_LE(3u, entries.size());
    EXPECT_EQ("__START_RUN__,AnaId #7,0,0,0,0,0", entries[1]);
    EXPECT_EQ("SYN01,PE_BOP,1234,0,0,0,0", entries[2]);
    EXPECT_EQ("SYN01,PE_EOP,50,0,0,0,0", entries[3]);
    // Cleared, the measured signal counts again.
    EXPECT_EQ("RA 00000 PEAKDET:SYNTHETIC:EVENT:CLEAR", detector.core.Ask("PEAKDET:SYNTHETIC:EVENT:CLEAR"));
    detector.core.Sample({{1, 0.0}}, 20);
    detector.core.Sample({{1, 1.0}}, 30);
    EXPECT_EQ("6@250#1>32770", detector.Events(23).back());
    EXPECT_EQ("rPD_01,PE_BOP,25,0,0,0,0", detector.core.Entries().back());
}

TEST(RemotePeakDetectorProcessTest, BothServicesShareOneDetectorWithTheTimeoutModeOfTheirService)
{
    Detector detector;
    detector.Connect(CLIENT_1, "PeakDetection");
    detector.Connect(CLIENT_2, "PeakDetection_2");
    // 0.5 AU, a time-out of 100 ms (10 ticks), on "PeakDetection": time-out mode 1.
    detector.core.From(detector.remote.pid(), Parameters(CLIENT_1, 1, 500000, 1, -1, 3000000, 100));
    for (const auto& [value, ticks] : std::vector<std::pair<double, int64_t>>{{0, 1}, {1, 11}, {1, 21}, {1, 31}, {1, 41}})
        detector.core.Sample({{1, value}}, ticks);
    // Begin at 6 ticks, time-out at 16, a new begin at once.
    EXPECT_EQ((std::vector<std::string>{"6@60#1>32769", "6@60#1>32770", "11@160#1>32769", "11@160#1>32770",
                                        "6@310#1>32769", "6@310#1>32770"}),
              detector.Events(6));
    // The same from "PeakDetection_2": time-out mode 2 swallows the end after the time-out.
    detector.core.From(detector.remote.pid(), Parameters<PeakDet_2DataSig>(CLIENT_2, 1, 500000, 1, -1, 3000000, 100));
    for (const auto& [value, ticks] :
         std::vector<std::pair<double, int64_t>>{{1, 51}, {1, 61}, {1, 71}, {1, 81}, {0, 91}, {1, 101}})
        detector.core.Sample({{1, value}}, ticks);
    const std::vector<std::string> events = detector.Events(14);
    EXPECT_EQ((std::vector<std::string>{"1@510#1>32769", "1@510#1>32770", "6@510#1>32769", "6@510#1>32770",
                                        "11@610#1>32769", "11@610#1>32770", "6@960#1>32769", "6@960#1>32770"}),
              std::vector<std::string>(events.begin() + 6, events.end()));
    EXPECT_EQ("RA 00000 PEAKDET1:PARAM 1,1,500.000,0.00,0.00,3000.000,0.010", detector.core.Ask("PEAKDET1:PARAM?"));
}

TEST(RemotePeakDetectorProcessTest, PeakDetectionClientsGetOnlyTheActivePrimarySignalsEvents)
{
    Detector detector({1, 2});
    detector.Connect(CLIENT_1, "PeakDetection");
    detector.Connect(CLIENT_2, "PeakDetection_2");
    for (const uint32_t id : {1u, 2u})
    {
        auto* message = Parameters<PeakDet_2DataSig>(CLIENT_2, 1, 500000, 1, -1);
        message->signalId = id;
        detector.core.From(detector.remote.pid(), message);
    }
    // A begin at tick 0 has no time: -1.
    detector.core.Sample({{1, 1.0}, {2, 1.0}}, 0);
    EXPECT_EQ((std::vector<std::string>{"6@-1#1>32769", "6@-1#1>32770", "6@-1#2>32770"}), detector.Events(3));
    // Mode 0 silences the "PeakDetection" client and leaves the detector as it was; mode 4 does nothing.
    detector.core.From(detector.remote.pid(), Parameters(CLIENT_1, 0, 1, 1, 1));
    detector.core.From(detector.remote.pid(), Parameters(CLIENT_2, 4, 1, 1, 1));
    detector.core.Sample({{1, 1.0}, {2, 1.0}}, 10);
    detector.core.Sample({{1, 0.0}, {2, 0.0}}, 20);
    EXPECT_EQ((std::vector<std::string>{"6@-1#1>32769", "6@-1#1>32770", "6@-1#2>32770", "7@150#1>32770",
                                        "7@150#2>32770"}),
              detector.Events(5));
    // Mode 5 switches the detector off but makes the client active again.
    detector.core.From(detector.remote.pid(), Parameters(CLIENT_1, 5, 500000, 1, -1));
    detector.core.Sample({{1, 1.0}}, 30);
    EXPECT_EQ("RA 00000 PEAKDET1:PARAM 1,0,500.000,0.00,0.00,3000.000,0.000", detector.core.Ask("PEAKDET1:PARAM?"));
    EXPECT_EQ(5u, detector.EventsNow().size());
}

TEST(RemotePeakDetectorProcessTest, MessagesItCannotPlaceAreTracedAndDroppedWithoutAPanic)
{
    PanicRecorder panics;
    FileSystemForcedLines forced;
    Detector detector;
    detector.Connect(CLIENT_2, "PeakDetection_2");
    detector.core.From(detector.remote.pid(), Parameters(0x8009, 1, 500000, 1, -1));
    auto* unknownSignal = Parameters<PeakDet_2DataSig>(CLIENT_2, 1, 500000, 1, -1);
    unknownSignal->signalId = 9;
    detector.core.From(detector.remote.pid(), unknownSignal);
    detector.core.From(detector.remote.pid(), new DisconnectSig(0x8009));
    // Another service name is accepted as a client of neither service.
    detector.Connect(CLIENT_1, "Other");
    detector.core.From(detector.remote.pid(), Parameters(CLIENT_1, 1, 500000, 1, -1));
    detector.core.Sample({{1, 1.0}}, 10);
    EXPECT_EQ((std::vector<std::string>{"6@100#1>32769", "6@100#1>32770"}), detector.Events(2));
    // A closed connection gets no more events.
    detector.core.From(detector.remote.pid(), new DisconnectSig(CLIENT_1));
    detector.core.Sample({{1, 1.0}}, 20);
    detector.core.Sample({{1, 0.0}}, 30);
    EXPECT_EQ("7@250#1>32770", detector.Events(3).back());
    EXPECT_EQ((std::vector<std::string>{
                  "RemotePeakDetectorProcess::sigHandler( PeakDetDataSig * ): unknown RSId",
                  "RemotePeakDetectorProcess::sigHandler( PeakDetDataSig * ): unknown SignalId 9",
                  "RemotePeakDetector: Disconnect for unknown service", "wrong service: Other"}),
              forced.Get());
    EXPECT_EQ((std::vector<std::string>{}), panics.Texts());
}
}  // namespace

/*
 * Tests the probe that samples variables, FPGA registers and memory addresses tick by tick and
 * sends them as raw data points. A point is added first, then assigned to a numbered signal by
 * assign or a shell command, and from then on sample() sends it whenever the signal's interval has
 * passed. RecordingRawData keeps the announcements and the sent points, and a process named Parser
 * keeps the instructions that switch sources. The probe belongs to a block, so the tests fetch and
 * destroy it inside their core.
 */
#include "FPGASimulDriver.h"
#include "HardwareTestSupport.h"
#include "InstructionSignal.h"
#include "ListSignal.h"
#include "OSUtilBlock.h"
#include "ProcessTestSupport.h"
#include "TraceProbeTestSupport.h"
#include "TraceForced.h"
#include "TraceSignalProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
constexpr int32_t INFO_PID = 4711;
constexpr int32_t POINT_PID = 4712;
constexpr uint32_t WINDOW = 0x40000000;
constexpr uint32_t WINDOW_SIZE = 0x200000;

using Point = RecordingRawData::Point;

// The receiver below captures nothing and reaches the lines through this function, hence one
// static list shared by all calls and cleared at the start of each.
std::vector<std::string>& forcedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// The forced trace lines body writes.
std::vector<std::string> ForcedLinesOf(const std::function<void()>& body)
{
    forcedLines().clear();
    SetTraceForcedReceiver([](const char*, int, const std::string& text) { forcedLines().push_back(text); });
    body();
    SetTraceForcedReceiver(nullptr);
    return forcedLines();
}

std::vector<std::string> LinesOf(const ListSignal& list)
{
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < list.lineCount(); ++i)
        lines.push_back(list.line(i));
    return lines;
}

Point IntPoint(uint16_t source, int32_t raw, Rational scale = Rational(1))
{
    return Point{source, raw, 0, scale, false};
}

TEST(TraceSignalProbeTest, PointsAreNamedByPrefixAndNameNumberedInOrderAndGoWithTheirVariable)
{
    const int32_t block = OSUtil::CreateBlock("TraceSignalProbeTest", 0, "", true);
    int32_t position = 17;
    int32_t status = 3;
    RunInBlock(block, [&] {
        TraceSignalProbe* probe = TraceSignalProbe::instance();
        probe->addInt32TracePoint("Axis1", "ActPos", &position);
        probe->addInt32TracePoint("Axis1", "StatusReg", &status);
        TraceSignalProbe::FoundPoint point{};
        // The search name is prefix and name joined without a separator. Indices count from 0 in
        // the order of addition, so the second point has 1.
        ASSERT_TRUE(probe->findTracePoint("Axis1StatusReg", point));
        EXPECT_EQ(1, point.index);
        EXPECT_EQ(3, *static_cast<const int32_t*>(point.address));
        position = 18;
        ASSERT_TRUE(probe->findTracePoint("Axis1ActPos", point));
        EXPECT_EQ(18, *static_cast<const int32_t*>(point.address));

        // Removal goes by the variable's address. Index 0 is not given out again: the point added
        // next gets 2.
        probe->removeTracePoints(&position);
        EXPECT_FALSE(probe->findTracePoint("Axis1ActPos", point));
        probe->addInt32TracePoint("Axis2", "ActPos", &position);
        ASSERT_TRUE(probe->findTracePoint("Axis2ActPos", point));
        EXPECT_EQ(2, point.index);
        TraceSignalProbe::destroyInstance();
        // instance() makes a new, empty probe here, which is why a second destroyInstance follows.
        EXPECT_FALSE(TraceSignalProbe::instance()->findTracePoint("Axis2ActPos", point));
        TraceSignalProbe::destroyInstance();
    });
    OSUtil::KillBlock(block);
}

// A block whose probe is configured as the robot module does it (5 ms from 5000, five signals of 5 ms
// and five of 200 ms), with a process "Parser" that records the instructions it is sent, and the FPGA.
class TraceSignalProbeConfigured : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fpga.DriverInit();
        // Runs in the parser's process while the test thread reads the list, hence the mutex. The
        // handler frees each signal it gets, whatever its type.
        parser.onSignal = [this](SigBase* signal) {
            if (auto* instruction = signalCast<InstructionSignal>(signal))
            {
                std::lock_guard<std::mutex> guard(mutex);
                instructions.push_back(instruction->getInstruction());
            }
            signal->free();
        };
        Run([] {
            TraceSignalProbe* probe = TraceSignalProbe::instance();
            // configure comes first, as defineSignals on an unconfigured probe defines nothing.
            // The two calls then number the signals on from 5000: 5000 to 5004 take 5 ms, 5005 to
            // 5009 take 200 ms.
            probe->configure(INFO_PID, POINT_PID, Rational(5), WINDOW, WINDOW_SIZE, 5000, 1);
            probe->defineSignals(5, 5);
            probe->defineSignals(5, 200);
        });
    }
    // Runs while core and parser still exist, and goes through the core because destroyInstance
    // acts on the probe of the calling block.
    void TearDown() override { Run([] { TraceSignalProbe::destroyInstance(); }); }

    void Run(const std::function<void()>& body) { core.Run(body); }
    TraceSignalProbe& Probe() { return *probeOf(); }
    // The probe sampled ticks times; what it sent.
    std::vector<RecordingRawData::Sent> Sample(int ticks)
    {
        Run([&] {
            for (int i = 0; i < ticks; ++i)
                TraceSignalProbe::instance()->sample();
        });
        // TakeSent hands over what was sent since it was last called, so the result covers just
        // these ticks.
        return rawData.TakeSent();
    }
    int Shell(const std::string& line)
    {
        int result = -1;
        Run([&] { result = CallShell(line); });
        return result;
    }
    // The instructions the parser has been sent once it has count of them.
    std::vector<std::string> Instructions(size_t count)
    {
        // count is the total since SetUp, and the list returned is the whole history, not only
        // what is new.
        EXPECT_TRUE(parser.WaitForCount(count));
        std::lock_guard<std::mutex> guard(mutex);
        return instructions;
    }

    FPGASimulDriver fpga;
    RecordingRawData rawData;
    TestCore core{"TraceProbeCore", 4};
    // What the parser stand-in records outlives its process.
    std::mutex mutex;
    std::vector<std::string> instructions;
    RecordingProcess parser;
    ScopedProcess parserProcess{parser, "Parser", core.block};

private:
    // instance() depends on the block it is called in, so the pointer is fetched inside the core;
    // the tests then use it from outside.
    TraceSignalProbe* probeOf()
    {
        TraceSignalProbe* probe = nullptr;
        Run([&] { probe = TraceSignalProbe::instance(); });
        return probe;
    }
};

TEST_F(TraceSignalProbeConfigured, DefinedSignalsAreAnnouncedInactiveWithTheirIntervalInTicks)
{
    const std::vector<RawDataSignalService::Source> announced = rawData.Announced();
    ASSERT_EQ(10u, announced.size());
    EXPECT_EQ("TP(5000) 5/1ms ", announced[0].name);
    EXPECT_EQ(1, announced[0].intervalTicks);
    EXPECT_EQ("TP(5009) 200/1ms ", announced[9].name);
    // 200 ms at a tick of 5 ms make 40 ticks. The time base is the tick in seconds, 5/1000.
    EXPECT_EQ(40, announced[9].intervalTicks);
    EXPECT_EQ(Rational(5, 1000), announced[9].timeBase);
    EXPECT_FALSE(announced[9].initiallyActive);
    EXPECT_FALSE(announced[9].modifyName);
    Run([] { TraceSignalProbe::instance()->defineSignals(1, 5); });
    EXPECT_EQ(5010, rawData.Announced().back().number) << "the next free number after both sets";
}

TEST_F(TraceSignalProbeConfigured, ASamplingTimeIsRoundedToTicksAndIsAtLeastOneTick)
{
    // Times are rounded to the nearest tick: 7 / 5 = 1.4 gives 1, 8 / 5 = 1.6 gives 2, 13 / 5 =
    // 2.6 gives 3. The times 0 and 2 would round to 0 and are raised to 1.
    const struct
    {
        int32_t timeMs;
        int32_t interval;
    } cases[] = {{0, 1}, {2, 1}, {3, 1}, {7, 1}, {8, 2}, {12, 2}, {13, 3}, {200, 40}};
    for (const auto& entry : cases)
    {
        Run([&] { TraceSignalProbe::instance()->defineSignals(1, entry.timeMs); });
        EXPECT_EQ(entry.interval, rawData.Announced().back().intervalTicks) << entry.timeMs << " ms";
    }
}

TEST_F(TraceSignalProbeConfigured, DueSignalsTravelInOnePointSignalInAscendingOrderAndOnlyWhenDue)
{
    int32_t slow = 7;
    int32_t fast = 9;
    Run([&] {
        TraceSignalProbe* probe = TraceSignalProbe::instance();
        probe->addInt32TracePoint("", "Slow", &slow);
        probe->addInt32TracePoint("", "Fast", &fast, Rational(3, 2), "V");
    });
    EXPECT_TRUE(Sample(100).empty()) << "nothing assigned, nothing sent";
    // Signal 5005 (40 ticks) was defined long ago: it samples at the first tick after its assignment.
    ASSERT_TRUE(Probe().assign(5005, 0));
    // Assigned after 5005, yet its point comes first in the signal sent: the order is that of the
    // numbers, not of the assignments.
    ASSERT_TRUE(Probe().assign(5001, 1));
    std::vector<RecordingRawData::Sent> sent = Sample(1);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((std::vector<Point>{IntPoint(5001, 9, Rational(3, 2)), IntPoint(5005, 7)}), sent[0].points);
    EXPECT_EQ(INFO_PID, sent[0].forwardPid);
    EXPECT_EQ(POINT_PID, sent[0].receiver);
    // 5005 was sampled in the tick before, so it is due again in the 40th tick from there; the 39
    // in between carry 5001 alone.
    sent = Sample(39);
    ASSERT_EQ(39u, sent.size()) << "the 5 ms signal every tick";
    for (const RecordingRawData::Sent& signal : sent)
        EXPECT_EQ((std::vector<Point>{IntPoint(5001, 9, Rational(3, 2))}), signal.points);
    sent = Sample(1);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(2u, sent[0].points.size()) << "the 200 ms signal again after 40 ticks";
}

// The ticks in which a signal of 40 ticks had nothing assigned count towards its first sampling once a
// point is assigned, as every tick before it: first while assigned, then idle, then assigned again.
TEST_F(TraceSignalProbeConfigured, TheTicksASignalStoodIdleCountTowardsItsFirstSamplingAfterAnAssignment)
{
    int32_t value = 5;
    Run([&] { TraceSignalProbe::instance()->addInt32TracePoint("", "V", &value); });
    // The first due tick is 40 less the ticks already passed, but at least 1: 15 assigned and 10
    // idle leave 15, while 15 and 30 make 45, so the signal is due at once.
    const struct
    {
        int assignedTicks;  // after the definition, before it is cleared
        int idleTicks;      // then, before it is assigned again
        int firstDueTick;   // the tick after that assignment that samples it first
    } cases[] = {{0, 0, 40}, {0, 10, 30}, {0, 39, 1}, {0, 40, 1}, {0, 5000, 1}, {15, 10, 15}, {15, 30, 1}};
    // The first free number after the ten of SetUp. Each case defines a signal of its own, so its
    // tick count starts at 0.
    uint16_t number = 5010;
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::Message() << each.assignedTicks << " ticks assigned, " << each.idleTicks << " idle");
        Run([] { TraceSignalProbe::instance()->defineSignals(1, 200); });
        if (each.assignedTicks > 0)
        {
            ASSERT_TRUE(Probe().assign(number, 0));
            EXPECT_TRUE(Sample(each.assignedTicks).empty());
            Probe().clear(number);
        }
        EXPECT_TRUE(Sample(each.idleTicks).empty());
        ASSERT_TRUE(Probe().assign(number, 0));
        // tick counts the samples that sent nothing, so the one that sends is tick + 1. The limit
        // of 100 ends the loop if none ever does.
        int tick = 0;
        while (tick < 100 && Sample(1).empty())
            ++tick;
        EXPECT_EQ(each.firstDueTick, tick + 1);
        EXPECT_EQ(0u, Sample(39).size()) << "then every 40 ticks";
        EXPECT_EQ(1u, Sample(1).size());
        // Without this the signal would go on sending during the samples of the next cases.
        Probe().clear(number);
        ++number;
    }
}

TEST_F(TraceSignalProbeConfigured, AnAssignmentAnnouncesTheSignalAnewWithThePointsNameScaleAndUnit)
{
    // A defined signal is first announced with modifyName false. Once a point is assigned it is
    // announced again, with the point in its name and modifyName true.
    ASSERT_EQ(0, Shell("TPFpga(5005, 0x100)"));
    const RawDataSignalService::Source source = rawData.Announced().back();
    EXPECT_EQ("TP-5005(FPGA16 @0x100) 200/1ms ", source.name);
    EXPECT_TRUE(source.modifyName);
    EXPECT_EQ(40, source.intervalTicks);
    EXPECT_EQ(Rational(1), source.countsPerUnit);
    double value = 0;
    Run([&] { TraceSignalProbe::instance()->addDoubleTracePoint("Pump", "Flow", &value, Rational(1, 10), "ml"); });
    // The point has index 1 because TPFpga above has already added index 0.
    ASSERT_EQ(0, Shell("TPSet(5000, 1)"));
    EXPECT_EQ("TP-5000(PumpFlow) 5/1ms ", rawData.Announced().back().name);
    EXPECT_EQ(Rational(1, 10), rawData.Announced().back().countsPerUnit);
    EXPECT_EQ("ml", rawData.Announced().back().unit);
}

TEST_F(TraceSignalProbeConfigured, AnUnknownSignalOrIndexIsRefusedAndChangesNothing)
{
    int32_t variable = 1;
    Run([&] { TraceSignalProbe::instance()->addInt32TracePoint("", "V", &variable); });
    const size_t announcements = rawData.Announced().size();
    // Result 1 is a refusal. Only index 0 exists, and 4999 and 5010 lie just outside the defined
    // 5000 to 5009; a missing or non-numeric argument is refused too.
    const struct
    {
        const char* line;
        int result;
    } cases[] = {{"TPSet(5000, 1)", 1}, {"TPSet(4999, 0)", 1}, {"TPSet(5010, 0)", 1}, {"TPSet(-1, 0)", 1},
                 {"TPSet(5000)", 1}, {"TPSet()", 1}, {"TPSet(5000, x)", 1}};
    for (const auto& entry : cases)
        EXPECT_EQ(entry.result, Shell(entry.line)) << entry.line;
    EXPECT_EQ(announcements, rawData.Announced().size());
    EXPECT_TRUE(Sample(1).empty());
    EXPECT_EQ(0, Shell("TPSet(5000, 0)"));
    EXPECT_EQ(1u, Sample(1).size());
}

TEST_F(TraceSignalProbeConfigured, FpgaPointsMaskAndShiftTheRegister)
{
    // The 16-bit lines take a shift and a mask: 0xABCD & 0x00FF = 0xCD, which shifted by -4 gives
    // 0xC and by 2 gives 0xCD * 4 = 820. Without a mask the value is signed, so 0xFFFF reads as
    // -1; with mask 0xFFFF it is 65535. TPFpga32Ex takes the two numbers of the scale and then a
    // mask: 0x1234 & 0xFF = 0x34.
    const struct
    {
        const char* line;
        uint32_t offset;
        uint32_t registerValue;
        int32_t raw;
        Rational scale;
    } cases[] = {
        {"TPFpga16Ex(5000, 0x10, -4, 0x00FF)", 0x10, 0xABCD, 0xC, Rational(1)},
        {"TPFpga16Ex(5000, 0x10, 2, 0x00FF)", 0x10, 0xABCD, 0xCD * 4, Rational(1)},
        {"TPFpga16Ex(5000, 0x10)", 0x10, 0xFFFF, -1, Rational(1)},
        {"TPFpga16Ex(5000, 0x10, 0, 0xFFFF)", 0x10, 0xFFFF, 65535, Rational(1)},
        {"TPFpga(5000, 16)", 0x10, 0x8000, -32768, Rational(1)},
        {"TPFpga(5000, 0x40020, 2)", 0x40020, 0x12345678, 0x12345678, Rational(1)},
        {"TPFpga32Ex(5000, 0x40020, 1, 2)", 0x40020, 101, 101, Rational(1, 2)},
        {"TPFpga32Ex(5000, 0x40020, 3, 1, 0xFF)", 0x40020, 0x1234, 0x34, Rational(3)},
    };
    for (const auto& entry : cases)
    {
        if (entry.offset < 0x20000)
            fpga.SetRegister(WINDOW + entry.offset, static_cast<uint16_t>(entry.registerValue));
        else
            fpga.SetRegister32(WINDOW + entry.offset, entry.registerValue);
        ASSERT_EQ(0, Shell(entry.line)) << entry.line;
        const std::vector<RecordingRawData::Sent> sent = Sample(1);
        ASSERT_EQ(1u, sent.size()) << entry.line;
        EXPECT_EQ((std::vector<Point>{IntPoint(5000, entry.raw, entry.scale)}), sent[0].points) << entry.line;
    }
}

TEST_F(TraceSignalProbeConfigured, AnFpgaPointIsMadeOnlyWhenItsRegisterLiesWhollyInTheWindow)
{
    // The register's last byte has to lie inside: 0x1FFFFE + 2 and 0x1FFFFC + 4 both end exactly
    // at 0x200000. For 0xFFFFFFFF a 32-bit sum of offset and width would wrap round to a small
    // number, and the line must still make no point. The last arguments 3 and 0 of TPFpga make
    // none either.
    const struct
    {
        const char* line;
        bool made;
    } cases[] = {
        {"TPFpga16Ex(5000, 0x1FFFFE)", true},  {"TPFpga16Ex(5000, 0x1FFFFF)", false},
        {"TPFpga32Ex(5000, 0x1FFFFC)", true},  {"TPFpga32Ex(5000, 0x1FFFFE)", false},
        {"TPFpga(5000, 0x200000)", false},     {"TPFpga(5000, 0xFFFFFFFF, 2)", false},
        {"TPFpga(5000, 0x10, 3)", false},      {"TPFpga(5000, 0x10, 0)", false},
    };
    for (const auto& entry : cases)
    {
        const size_t before = rawData.Announced().size();
        // The shell answers 0 even when no point is made, so only a further announcement tells the
        // two outcomes apart.
        EXPECT_EQ(0, Shell(entry.line)) << entry.line;
        EXPECT_EQ(entry.made, rawData.Announced().size() > before) << entry.line;
    }
    // These fail in their arguments and return 1: an offset that is missing or no number, a mask
    // of -1, or a scale with denominator 0.
    for (const char* line : {"TPFpga16Ex(5000)", "TPFpga32Ex()", "TPFpga(5000, zz)", "TPFpga16Ex(5000, 0x10, 0, -1)",
                             "TPFpga32Ex(5000, 0x10, 1, 0)"})
        EXPECT_EQ(1, Shell(line)) << line;
}

TEST_F(TraceSignalProbeConfigured, MemoryPointsReadOnlyReadableMemory)
{
    static int32_t variable = 5;
    const std::string address = std::to_string(reinterpret_cast<uintptr_t>(&variable));
    ASSERT_EQ(0, Shell("TPInt32Ptr(5000, " + address + ", 3, 2)"));
    TraceSignalProbe::FoundPoint found;
    EXPECT_TRUE(Probe().findTracePoint("Mem @" + address, found));
    std::vector<RecordingRawData::Sent> sent = Sample(1);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((std::vector<Point>{IntPoint(5000, 5, Rational(3, 2))}), sent[0].points);

    // An address that is no readable memory makes no point (and cannot end the program).
    for (const char* line : {"TPInt32Ptr(5001, 0x10)", "TPInt32Ptr(5001, 0)", "TPInt32Ptr(5001, 0xFFFFFFFFFFFFFFF0)",
                             "TPInt32Ptr(5001, 12abc)", "TPInt32Ptr(5001, 0x10, 1, 0)", "TPInt32Ptr(5001)"})
        EXPECT_EQ(1, Shell(line)) << line;
    EXPECT_EQ(1u, Sample(1).size()) << "still only the one memory point";
}

TEST_F(TraceSignalProbeConfigured, AMemoryPointWhoseMemoryGoesAwayReadsZero)
{
    const long page = sysconf(_SC_PAGESIZE);
    void* memory = mmap(nullptr, static_cast<size_t>(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, memory);
    *static_cast<int32_t*>(memory) = 42;
    std::ostringstream address;
    address << "0x" << std::hex << reinterpret_cast<uintptr_t>(memory);
    ASSERT_EQ(0, Shell("TPInt32Ptr(5000, " + address.str() + ")"));
    EXPECT_EQ((std::vector<Point>{IntPoint(5000, 42)}), Sample(1)[0].points);
    // A plain read of this address would now end the program. The 0 afterwards shows that the
    // probe checks the memory when it samples and not only when the point is made.
    ASSERT_EQ(0, munmap(memory, static_cast<size_t>(page)));
    EXPECT_EQ((std::vector<Point>{IntPoint(5000, 0)}), Sample(1)[0].points);
}

TEST_F(TraceSignalProbeConfigured, AssignmentsAndClearsSwitchEverySignalsSourceAtTheParser)
{
    int32_t variable = 1;
    Run([&] { TraceSignalProbe::instance()->addInt32TracePoint("", "V", &variable); });
    ASSERT_EQ(0, Shell("TPSet(5002, 0)"));
    std::vector<std::string> expected;
    // An assignment sends one instruction for each defined signal, in ascending order, with 1 for
    // a signal that has a point and 0 for the rest.
    for (int number = 5000; number < 5010; ++number)
        expected.push_back("RAWD:SIG:~SOURCE " + std::to_string(number) + (number == 5002 ? ",1" : ",0"));
    EXPECT_EQ(expected, Instructions(10));
    ASSERT_EQ(0, Shell("TPSet(5007, 0)"));
    ASSERT_EQ(0, Shell("TPClear(5002)"));
    // Three commands of ten instructions each: the clear's stand at 20 to 29, so 22 is signal
    // 5002, now off, and 27 is signal 5007, still on.
    std::vector<std::string> afterClear = Instructions(30);
    EXPECT_EQ("RAWD:SIG:~SOURCE 5002,0", afterClear[22]);
    EXPECT_EQ("RAWD:SIG:~SOURCE 5007,1", afterClear[27]);
    ASSERT_EQ(0, Shell("TPClear()"));
    const std::vector<std::string> all = Instructions(40);
    for (size_t i = 30; i < 40; ++i)
        EXPECT_EQ("RAWD:SIG:~SOURCE " + std::to_string(5000 + i - 30) + ",0", all[i]);
    EXPECT_TRUE(Sample(40).empty()) << "nothing assigned after TPClear()";
}

TEST_F(TraceSignalProbeConfigured, ARemovedPointFreesTheSignalsItWasAssignedTo)
{
    auto variable = std::make_unique<int32_t>(3);
    Run([&] { TraceSignalProbe::instance()->addInt32TracePoint("", "V", variable.get()); });
    ASSERT_TRUE(Probe().assign(5000, 0));
    // The point has to go before the variable is freed, because sampling reads through the stored
    // address. Removing it also ends the assignment of signal 5000.
    Run([&] { TraceSignalProbe::instance()->removeTracePoints(variable.get()); });
    variable.reset();
    EXPECT_TRUE(Sample(2).empty());
}
TEST_F(TraceSignalProbeConfigured, TheListingsAndTheShellShowThePointsAndTheAssignments)
{
    int32_t variable = 1;
    Run([&] {
        TraceSignalProbe* probe = TraceSignalProbe::instance();
        probe->addInt32TracePoint("Robot-", "Power", &variable);
        probe->addInt32TracePoint("", "StatusReg", &variable);
    });
    ASSERT_EQ(0, Shell("TPSet(5006, 1)"));
    ListSignal list;
    Probe().listTracePoints(list);
    EXPECT_EQ((std::vector<std::string>{"0,Robot-Power", "1,StatusReg"}), LinesOf(list));
    ListSignal config;
    Probe().listConfig(config);
    const std::vector<std::string> lines = LinesOf(config);
    ASSERT_EQ(10u, lines.size());
    // The fields are signal number, time in ms, point index and name, with a dash for index and
    // name where nothing is assigned.
    EXPECT_EQ("5000,5,-,-", lines[0]);
    EXPECT_EQ("5006,200,1,StatusReg", lines[6]);

    std::vector<std::string> shown;
    Run([&] { shown = ForcedLinesOf([] { EXPECT_EQ(0, CallShell("TPInfo()")); }); });
    EXPECT_EQ((std::vector<std::string>{"Available TracePoints", "  Id | Name", "   0 | Robot-Power", "   1 | StatusReg",
                                        "----- END -----"}),
              shown);
    Run([&] { shown = ForcedLinesOf([] { EXPECT_EQ(0, CallShell("TPList()")); }); });
    ASSERT_EQ(13u, shown.size());
    EXPECT_EQ("Current TracePoint Config", shown[0]);
    EXPECT_EQ("SigId | t[ms] |  Id | Name", shown[1]);
    EXPECT_EQ(" 5000 |     5 |    - | -", shown[2]);
    EXPECT_EQ(" 5006 |   200 |    1 | StatusReg", shown[8]);
    EXPECT_EQ("----- END -----", shown[12]);
}

TEST(TraceSignalProbeTest, AnUnconfiguredProbeDefinesNothingAndSamplesNothing)
{
    RecordingRawData rawData;
    TestCore core("TraceProbeBare", 4);
    int32_t variable = 1;
    core.Run([&] {
        TraceSignalProbe* probe = TraceSignalProbe::instance();
        // Without configure no signal is defined, so assign fails although point 0 exists, and
        // sample has nothing to send.
        probe->defineSignals(3, 5);
        probe->addInt32TracePoint("", "V", &variable);
        EXPECT_FALSE(probe->assign(0, 0));
        probe->sample();
        TraceSignalProbe::destroyInstance();
    });
    EXPECT_TRUE(rawData.Announced().empty());
    EXPECT_TRUE(rawData.TakeSent().empty());
}
}  // namespace

#include "SolventBottleSlave.h"
#include "SolventProcess.h"

#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "CounterReplySignal.h"
#include "DeInitSignal.h"
#include "DiagTestReceiver.h"
#include "FileSystemTestRoot.h"
#include "NVRAMHandler.h"
#include "NVRAMHandlerProcess.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "SignalHandle.h"
#include "TotabSignal.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;
using Triggers = std::vector<int32_t>;

constexpr int32_t ERROR_OFF = 602;
constexpr int32_t ERROR_ON = 601;
constexpr int32_t WARNING_ON = 603;
constexpr int32_t WARNING_OFF = 604;
constexpr int32_t ERROR_TRIGGER = 1;

// A core with an event controller, non-volatile memory in the test's folder and a stand-in of the
// diagnosis process, which keeps the counter's calls: the test plays the counter's reports. The bottle
// "BOTA" is made as the solvent cube's main makes it, before the core's phases.
class BottleCore
{
public:
    BottleCore()
    {
        core.runPhases(6);
        EXPECT_TRUE(WaitUntil([&] { return !diagnosis.counter("BOTA").calls.empty(); }));
        core.run([&] { (void)OSUtil::Hunt("SolventProcess", 0, &processPid, nullptr); });
    }
    ~BottleCore()
    {
        core.run([&] {
            bottle.reset();
            // The memory's stop phases keep what was written.
            auto* deinit = new DeInitSignal(core.id(), 1);
            deinit->registerProcess("NVRAMHandlerProcess", NVRAMHandler::instanceForCore()->getProcessPid());
            runDeInitPhases(deinit);
            deinit->free();
            NVRAMHandler::destroy();
            VersionInfo::Deinit();
            configuration.reset();
        });
    }

    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<SolventBottleSlave> bottle;
    ControllerBlock core{"SolventBottleTestCore", [&](InitSignal&) {
                             NVRAMHandlerProcess::resetFirstStartResult();
                             configuration = std::make_unique<CoreConfiguration>("SolventBottleTestCore");
                             configuration->SetType(7);
                             VersionInfo::Init(VersionInfo::CORE_MAIN);
                             VersionInfo::SetRevision("01.00");
                             // The memory's folder is named after the type and serial number.
                             VersionInfo::SetType("P5107K");
                             VersionInfo::SetSerialNumber("DE12312345");
                             NVRAMHandler::create();
                             bottle = std::make_unique<SolventBottleSlave>("BOTA", ERROR_OFF, ERROR_ON, WARNING_ON,
                                                                           WARNING_OFF, 23150, 1.0, 10000);
                             bottle->setCommandsApply();
                             bottle->setConditions(322, 323);
                             bottle->setEmptyError(23156, 1);
                         }};
    DiagTestReceiver diagnosis{core.id()};
    int32_t processPid = -1;
};

// Restart ends the core and makes it anew on the same non-volatile memory, as a restart of the program.
class SolventBottleTest : public ::testing::Test
{
protected:
    SolventBottleTest() : running(std::make_unique<BottleCore>()) {}
    ~SolventBottleTest() override
    {
        running.reset();
        EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    }

    void Restart()
    {
        running.reset();
        running = std::make_unique<BottleCore>();
        callsTaken = 0;
    }
    // The counter reports (value, second value, limit), and the process has handled it.
    void Report(int32_t value, int32_t second, int32_t limit)
    {
        const uint8_t key = running->bottle->getKey();
        running->core.run([&] { OSUtil::Send(new CounterReplySignal(limit, value, second, key), running->processPid); });
        Settle();
    }
    // A command to the process, answered with its acknowledgement.
    int32_t Command(int32_t token, const std::vector<int32_t>& arguments)
    {
        int32_t ack = -1;
        running->core.run([&] {
            auto* command = new TotabSignal(token);
            std::unique_ptr<ParElem> head;
            ParElem* last = nullptr;
            for (const int32_t value : arguments)
            {
                auto* element = new ParElemInt(value, ParElem::DIR_INOUT, false, 1, false);
                if (last == nullptr)
                    head.reset(element);
                else
                    last->setNext(std::unique_ptr<ParElem>(element));
                last = element;
            }
            command->setArgList(std::move(head));
            OSUtil::Send(command, running->processPid);
            SignalHandle<TotabSignal> reply = ReceiveSignal<TotabSignal>(5000);
            if (reply != nullptr)
                ack = reply->getAck();
        });
        return ack;
    }
    void SetActive(bool active)
    {
        running->core.run([&] { running->bottle->setActive(active); });
        Settle();
    }
    void AddVolume(double volume)
    {
        running->core.run([&] { running->bottle->addVolume(volume); });
        Settle();
    }
    // The counter's calls since the last take.
    Calls TakeCalls()
    {
        const Calls all = running->diagnosis.counter("BOTA").calls;
        Calls taken(all.begin() + static_cast<std::ptrdiff_t>(std::min(callsTaken, all.size())), all.end());
        callsTaken = all.size();
        return taken;
    }
    // The first report after a start: the stored numbers go back to the counter, which reports them.
    void RestoreFrom(int32_t value, int32_t second, int32_t limit)
    {
        EXPECT_EQ(Calls{"add 0"}, TakeCalls());
        Report(0, 0, 0);
        EXPECT_EQ((Calls{"presetTotal " + std::to_string(value), "presetValue " + std::to_string(second),
                         "setLimit " + std::to_string(limit)}),
                  TakeCalls());
        Report(value, second, limit);
    }
    Triggers TakeTriggers() { return running->core.takeTriggers(); }
    // Everything sent to the process before has been handled, and what it sent the controller too.
    void Settle()
    {
        (void)Command(0, {});
        running->core.settle();
    }
    double Fraction() const { return running->bottle->getFraction(); }

    PanicRecorder panics;
    FileSystemTestRoot root;
    std::unique_ptr<BottleCore> running;
    size_t callsTaken = 0;
};

TEST_F(SolventBottleTest, FractionsOfAUnitBuildUpUntilAWholeUnitReachesTheCounter)
{
    RestoreFrom(0, 0, 0);
    for (int i = 0; i < 2; ++i)
        AddVolume(0.4);
    EXPECT_EQ(Calls{}, TakeCalls());
    AddVolume(0.4);
    EXPECT_EQ(Calls{"add 1"}, TakeCalls());
    EXPECT_NEAR(0.2, Fraction(), 1e-9);
    AddVolume(2.5);
    EXPECT_EQ(Calls{"add 2"}, TakeCalls());
}

TEST_F(SolventBottleTest, TheWarningAndTheErrorComeOnceAtTheirLevelsAndGoWithALargerCapacity)
{
    RestoreFrom(0, 0, 0);
    EXPECT_EQ(2, Command(SolventProcess::TOKEN_SNRL, {1, 100}) + Command(SolventProcess::TOKEN_ESER, {1}));
    (void)TakeTriggers();
    const struct
    {
        int32_t counted;
        int32_t capacity;
        Triggers triggers;
    } steps[] = {
        {899, 1000, {}},
        {900, 1000, {WARNING_ON}},
        {950, 1000, {}},
        {1000, 1000, {ERROR_ON, ERROR_TRIGGER}},
        {1001, 1000, {}},
        {1001, 2000, {WARNING_OFF, ERROR_OFF}},
        {1001, 0, {}},
    };
    for (const auto& step : steps)
    {
        Report(step.counted, step.counted, step.capacity);
        EXPECT_EQ(step.triggers, TakeTriggers()) << step.counted << " of " << step.capacity;
    }
}

TEST_F(SolventBottleTest, ASwitchedOffOrInactiveBottleEndsItsLevelsAndTakesThemUpWhenActiveAgain)
{
    RestoreFrom(0, 0, 0);
    Report(1000, 1000, 1000);
    EXPECT_EQ((Triggers{WARNING_ON, ERROR_ON, ERROR_TRIGGER}), TakeTriggers());
    // "ESER 0" makes the counter report, and its report ends the error.
    EXPECT_EQ(1, Command(SolventProcess::TOKEN_ESER, {0}));
    EXPECT_EQ(Calls{"add 0"}, TakeCalls());
    Report(1000, 1000, 1000);
    EXPECT_EQ(Triggers{ERROR_OFF}, TakeTriggers());
    SetActive(false);
    Report(1000, 1000, 1000);
    EXPECT_EQ(Triggers{WARNING_OFF}, TakeTriggers());
    // Set while inactive, the functions wait for the bottle's return.
    EXPECT_EQ(2, Command(SolventProcess::TOKEN_ESER, {1}) + Command(SolventProcess::TOKEN_SNRL, {1, 0}));
    Report(1000, 1000, 1000);
    EXPECT_EQ(Triggers{}, TakeTriggers());
    SetActive(true);
    Report(1000, 1000, 1000);
    EXPECT_EQ((Triggers{WARNING_ON, ERROR_ON, ERROR_TRIGGER}), TakeTriggers());
}

TEST_F(SolventBottleTest, TheNumbersAreKeptAtEachStepAndEachNewLimitAndComeBackAfterARestart)
{
    RestoreFrom(0, 0, 0);
    Report(9999, 9999, 0);
    Restart();
    RestoreFrom(0, 0, 0);
    Report(10000, 9000, 0);
    Restart();
    RestoreFrom(10000, 9000, 0);
    Report(10001, 9001, 500);
    Restart();
    RestoreFrom(10001, 9001, 500);
}

TEST_F(SolventBottleTest, NumbersOnlyPartlyRestoredAreNeitherKeptNorJudgedSoThatAStopThenLosesNothing)
{
    RestoreFrom(0, 0, 0);
    Report(50000, 40000, 1000);
    Restart();
    EXPECT_EQ(Calls{"add 0"}, TakeCalls());
    Report(0, 0, 0);
    (void)TakeCalls();
    (void)TakeTriggers();
    // The counter reports after each of the first two presets too.
    Report(50000, 0, 0);
    Report(50000, 40000, 0);
    EXPECT_EQ(Triggers{}, TakeTriggers());
    Restart();
    RestoreFrom(50000, 40000, 1000);
    EXPECT_EQ((Triggers{WARNING_ON, ERROR_ON, ERROR_TRIGGER}), TakeTriggers());
}
}  // namespace

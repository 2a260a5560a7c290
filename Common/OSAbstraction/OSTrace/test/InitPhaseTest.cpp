/*
 * Tests how one init or deinit signal per phase travels from the manager through the registered
 * processes in name order and back. PhaseProcess plays a process of the core and writes each visit
 * to a shared PhaseLog. InitPhaseTest runs the manager in a test block and collects that block's
 * trace lines. The tests compare visits, trace lines, console text and panics with what they
 * expect. The manager creates the signals, uses them again from phase to phase and frees them once
 * they are back.
 */
#include "DeInitSignal.h"
#include "EntryLog.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "SignalRegistry.h"
#include "StderrMessages.h"
#include "TraceForced.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Lower-case hex without prefix or padding, as the trace texts have it: 65537 becomes "10001". The
// unsigned cast gives a negative value its eight-digit two's complement form.
std::string Hex(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<uint32_t>(value));
    return text;
}

// The phases in which the processes of a test core were visited, as "<name> <phase>", DEINIT
// visits prefixed with "DINI ".
using PhaseLog = EntryLog;

// A process of the core under test, registered at construction with the init signal it is given (if
// any). It logs every visit and passes the signal on, unless its phase work (onPhase) answers false: it
// then keeps the signal until it is sent a ProbeSig. Every other signal is freed.
class PhaseProcess : public RunnableObject
{
public:
    // Registers the process before starting it, so its pid is in the signal by the time it runs.
    // When this happens inside a phase, registerWith is the signal that the creating process holds
    // at that moment.
    PhaseProcess(const char* name, PhaseLog& log, InitBaseSignal* registerWith = nullptr) : name(name), log(log)
    {
        pid = OSUtil::CreateProcess(this, name, 8000, 20, 0, 0);
        if (registerWith != nullptr)
            registerWith->registerProcess(name, pid);
        OSUtil::StartProcess(pid);
    }
    // Ends the thread before the members it uses go.
    ~PhaseProcess() override { EXPECT_TRUE(OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE)); }

    // Takes over each signal it is given: a phase signal is passed on or kept and must not be
    // freed here, since the manager uses it again. A ProbeSig that arrives while nothing is kept
    // is simply freed.
    void sigHandler(SigBase* signal) override
    {
        if (auto* phase = signalCast<InitBaseSignal>(signal))
        {
            if (visit(phase))
                phase->sendNext();
            return;
        }
        if (signalCast<ProbeSig>(signal) != nullptr && kept != nullptr)
        {
            InitBaseSignal* passing = kept;
            // Cleared before sending, because after sendNext the signal belongs to the next
            // receiver.
            kept = nullptr;
            passing->sendNext();
        }
        signal->free();
    }

    int32_t GetPid() const { return pid; }

    // Set this before the phase is sent: the process reads it on its own thread without a lock.
    std::function<bool(InitBaseSignal*)> onPhase;

private:
    // Logs before the phase work runs, so the log shows the order of arrival even if onPhase
    // creates processes or keeps the signal. Phase 2 at Alpha is logged as "Alpha 2", or as "DINI
    // Alpha 2" for a deinit signal.
    bool visit(InitBaseSignal* signal)
    {
        log.Add((signal->isInit() ? "" : "DINI ") + name + " " + std::to_string(signal->getPhase()));
        if (!onPhase || onPhase(signal))
            return true;
        kept = signal;
        return false;
    }

    std::string name;
    // Shared by the processes of a test, and must outlive them.
    PhaseLog& log;
    int32_t pid = 0;
    // The phase signal held back by onPhase, or null while there is none.
    InitBaseSignal* kept = nullptr;
};

// The manager of a test core runs in a block of its own, whose trace lines are collected.
class InitPhaseTest : public ::testing::Test
{
protected:
    // The timeout is static, so a short one set by a test would otherwise carry over to the tests
    // after it.
    ~InitPhaseTest() override { InitBaseSignal::setPhaseTimeout(InitBaseSignal::DEFAULT_PHASE_TIMEOUT_MS); }

    // Runs body as the core manager, a process of the test block.
    void AsManager(const std::function<void()>& body) { block.Run(body); }

    // Switches a trace scope on (stream, levels 1 and 2) for the test block.
    void TraceOn(const char* scope)
    {
        block.Run([scope] {
            TraceServer::ExecuteCommand(std::string("set ") + scope + " stream");
            TraceServer::ExecuteCommand(std::string("set ") + scope + " level 2");
        });
    }

    // The trace lines of the block that begin with one of the phase prefixes, once a marker written
    // after them has arrived.
    std::vector<std::string> PhaseLines()
    {
        block.Run([] { TRACE_FORCE_STREAM("phase lines end"); });
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = block.Lines();
            return std::find(lines.begin(), lines.end(), "phase lines end") != lines.end();
        }));
        std::vector<std::string> phaseLines;
        for (const std::string& line : block.Lines())
        {
            // rfind with position 0 can match only at the start of the line, which makes it a
            // prefix test.
            if (line.rfind("INIT: ", 0) == 0 || line.rfind("DINI: ", 0) == 0 || line.rfind("DEINIT: ", 0) == 0 ||
                line.rfind("DeInit: ", 0) == 0)
                phaseLines.push_back(line);
        }
        // Emptied so that a further call returns only the lines written after this one.
        block.output.Clear();
        return phaseLines;
    }

    // Declared before the block, so the server is there when the block is made and is destroyed
    // after it.
    TraceServerFixture server;
    TraceTestBlock block{"InitTestBlock"};
    PhaseLog log;
};

// The console lines of a pass through names (each with its pid) that ends at the manager.
std::string ConsolePass(const char* prefix, int phase, const std::vector<std::pair<std::string, int32_t>>& names)
{
    // Each line names the receiver of a send: prefix "INIT: ", phase 1 and the pair Parser, 5 give
    // "INIT: (1) send to Parser (5)".
    std::string text;
    for (const auto& [name, pid] : names)
        text += std::string(prefix) + "(" + std::to_string(phase) + ") send to " + name + " (" + std::to_string(pid) + ")\n";
    return text;
}
}  // namespace

TEST(InitSignalTypeTest, KindsAreTestedAlongTheirBase)
{
    InitSignal init(1, 0);
    DeInitSignal deInit(1, 0);
    EXPECT_NE(nullptr, signalCast<InitBaseSignal>(&init));
    EXPECT_NE(nullptr, signalCast<InitSignal>(&init));
    // The two kinds are siblings, so the signal is first seen as the common base and the cast has
    // to decide by its runtime type.
    EXPECT_EQ(nullptr, signalCast<DeInitSignal>(static_cast<SigBase*>(&init)));
    EXPECT_NE(nullptr, signalCast<InitBaseSignal>(&deInit));
    EXPECT_EQ(nullptr, signalCast<InitSignal>(static_cast<SigBase*>(&deInit)));
    EXPECT_TRUE(init.isInit());
    EXPECT_FALSE(deInit.isInit());
    for (const SignalType* type : {&InitBaseSignal::classType(), &InitSignal::classType(), &DeInitSignal::classType()})
    {
        EXPECT_GE(type->getClassId(), SignalRegistry::FIRST_NEW_ID) << type->getName();
        // The registry must return the very same type object for the id, not just an equal one.
        EXPECT_EQ(type, SignalRegistry::instance().find(type->getClassId(), SignalRegistry::LIST_SIGNALS));
    }
    // A signal that has not been sent yet has no last receiver (-1) and phase 0; its block is the
    // first constructor argument.
    EXPECT_EQ(-1, init.getLastReceiver());
    EXPECT_EQ(0, init.getPhase());
    EXPECT_EQ(1, init.getBlock());
    init.setBlock(4);
    EXPECT_EQ(4, init.getBlock());
}

TEST(InitSignalMapTest, NamesAndPidsAreKeptAsRegistered)
{
    PanicRecorder panics;
    InitSignal signal(1, 0);
    // Registering a name twice keeps the later pid, so Parser is 6 and not 5.
    signal.registerProcess("Parser", 5);
    signal.registerProcess("Parser", 6);
    signal.setPid("Elsewhere", 70);
    EXPECT_EQ(6, signal.getPid("Parser"));
    EXPECT_EQ(70, signal.getPid("Elsewhere"));
    EXPECT_EQ(70, signal.lookupPid("Elsewhere"));

    // Merging only adds names that are missing: Parser keeps 6 although 99 is offered, while
    // Merged comes in with 8.
    signal.mergePids({{"Parser", 99}, {"Merged", 8}});
    EXPECT_EQ(6, signal.getPid("Parser"));
    EXPECT_EQ(8, signal.getPid("Merged"));

    // Removal leaves the pid map alone, so the name can still be looked up.
    signal.removeProcess(6);
    EXPECT_EQ(6, signal.getPid("Parser"));

    // A missing name gives -1 from getPid with true and 0 from the other two calls. Only the plain
    // getPid panics, which the single recorded text confirms.
    EXPECT_EQ(-1, signal.getPid("Missing", true));
    EXPECT_EQ(0, signal.lookupPid("Missing"));
    EXPECT_EQ(0, signal.getPid("Missing"));
    EXPECT_EQ(std::vector<std::string>{"InitSignal::getPid(\"Missing\") FAILED. No such process name in InitSignal."},
              panics.Texts());

    DeInitSignal stop(1, 0);
    // Shows that copyPids replaces the map and does not merge into it: Old is gone afterwards.
    stop.setPid("Old", 1);
    stop.copyPids(&signal);
    EXPECT_EQ(signal.getPidMap(), stop.getPidMap());
    EXPECT_EQ(-1, stop.getPid("Old", true));
    // Copying from itself must leave the map as it was; clearing the target before reading the
    // source would empty it.
    stop.copyPids(&stop);
    EXPECT_EQ(signal.getPidMap(), stop.getPidMap());
}

TEST_F(InitPhaseTest, DumpListsTheDistributionListInNameOrder)
{
    AsManager([] {
        InitSignal signal(OSUtil::GetCurrentBlock(), 0);
        // Registered out of name order on purpose, so that the sorted dump cannot come from the
        // order of registration.
        signal.registerProcess("TimeTable", 0x2a);
        signal.registerProcess("Broadcast", 0x10001);
        signal.registerProcess("Twice", 3);
        signal.registerProcess("Again", 3);
        signal.setPid("NotVisited", 4);
        // The first entry in name order with the pid goes; the pid map keeps it.
        signal.removeProcess(3);
        signal.dumpProcesses();
        // Written last, so once this line has arrived the lines of the dump are there too.
        TRACE_FORCE_STREAM("dump end");
    });
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::string> lines = block.Lines();
        return std::find(lines.begin(), lines.end(), "dump end") != lines.end();
    }));
    // Names are filled with dots to 21 characters, then the pid follows as eight hex digits:
    // Broadcast has 9 letters and 12 dots, Twice 5 and 16. Again lost its entry to removeProcess,
    // and NotVisited is absent because setPid does not put a name on the distribution list.
    const std::vector<std::string> expected = {"===============================",
                                               " block ID: " + std::to_string(block.block),
                                               " process             PID",
                                               "-------------------------------",
                                               "===============================",
                                               " Broadcast" + std::string(12, '.') + "0x00010001",
                                               " TimeTable" + std::string(12, '.') + "0x0000002a",
                                               " Twice" + std::string(16, '.') + "0x00000003",
                                               "dump end"};
    EXPECT_EQ(expected, block.Lines());
}

TEST_F(InitPhaseTest, PhasesVisitTheProcessesInNameOrderAndComeBack)
{
    StderrMessages console;
    int32_t manager = 0;
    std::vector<std::pair<std::string, int32_t>> pass;
    bool sameSignals = false;
    AsManager([&] {
        manager = OSUtil::GetCurrentPid();
        InitSignal* init = new InitSignal(OSUtil::GetCurrentBlock(), 0);
        // Keeps the first pointer, to check later that the phases hand back the same signal
        // object.
        InitSignal* const sent = init;
        PhaseProcess parser("Parser", log, init);
        PhaseProcess broadcast("Broadcast", log, init);
        PhaseProcess timeTable("TimeTable", log, init);
        // The receivers that get a console line. Broadcast is missing because the manager's own
        // first send prints none; only the sends by the visited processes do, the last one going
        // to the manager.
        pass = {{"Parser", parser.GetPid()}, {"TimeTable", timeTable.GetPid()}, {"TraceTestRunner", manager}};
        runInitPhases(init);

        DeInitSignal* deInit = new DeInitSignal(OSUtil::GetCurrentBlock(), 0);
        DeInitSignal* const sentDeInit = deInit;
        // The deinit signal has no registrations of its own; the copy gives it the processes to
        // visit.
        deInit->copyPids(init);
        runDeInitPhases(deInit);
        sameSignals = init == sent && deInit == sentDeInit && init->getLastReceiver() == manager;
        init->free();
        deInit->free();
    });
    EXPECT_TRUE(sameSignals);
    std::vector<std::string> expected;
    std::string consoleText;
    // All init phases come before the deinit phases, and deinit visits in the same name order, not
    // in reverse. That makes 2 * 6 * 3 = 36 visits.
    for (const char* prefix : {"", "DINI "})
    {
        for (int phase = 1; phase <= 6; ++phase)
        {
            for (const char* name : {"Broadcast", "Parser", "TimeTable"})
                expected.push_back(prefix + std::string(name) + " " + std::to_string(phase));
            consoleText += ConsolePass(*prefix == 0 ? "INIT: " : "DINI: ", phase, pass);
        }
    }
    EXPECT_EQ(expected, log.Entries());
    EXPECT_EQ(consoleText, console.Text());
}

TEST_F(InitPhaseTest, PhaseStepsAreTracedWithTheirTexts)
{
    TraceOn("InitSigSendStart");
    TraceOn("InitSigSendNext");
    int32_t manager = 0;
    int32_t only = 0;
    AsManager([&] {
        manager = OSUtil::GetCurrentPid();
        InitSignal* init = new InitSignal(OSUtil::GetCurrentBlock(), 0);
        PhaseProcess process("Only", log, init);
        only = process.GetPid();
        runInitPhase(1, init);
        DeInitSignal* deInit = new DeInitSignal(OSUtil::GetCurrentBlock(), 0);
        deInit->copyPids(init);
        runDeInitPhase(2, deInit);
        init->free();
        deInit->free();
    });
    const std::string blockHex = Hex(block.block);
    // With a single process each phase gives three lines: the start, the send to Only and the way
    // back. The way back is traced here by the sending process and carries no block, unlike the
    // line for an empty list.
    const std::vector<std::string> expected = {
        "INIT: strt PHASE: --- 1 --- ",
        "INIT: send InitSignal to Only 0x" + Hex(only) + " (block=0x" + blockHex + ")",
        "INIT: send InitSignal back to initialiser 0x" + Hex(manager),
        "DINI: strt PHASE: --- 2 --- ",
        "DINI: send DeInitSignal to Only 0x" + Hex(only) + " (block=0x" + blockHex + ")",
        "DINI: send DeInitSignal back to initialiser 0x" + Hex(manager),
    };
    EXPECT_EQ(expected, PhaseLines());
}

TEST_F(InitPhaseTest, EmptyListEndsThePhaseAtOnceAndPhase1001IsASubPhase)
{
    TraceOn("InitSigSendStart");
    StderrMessages console;
    int32_t manager = 0;
    bool same = false;
    AsManager([&] {
        manager = OSUtil::GetCurrentPid();
        InitSignal* init = new InitSignal(OSUtil::GetCurrentBlock(), 0);
        InitSignal* const sent = init;
        // 1000 is still traced as a phase and 1001 as a sub-phase, so the two calls test both
        // sides of the limit.
        runInitPhase(1000, init);
        runInitPhase(1001, init);
        same = init == sent && init->getPhase() == 1001;
        init->free();
    });
    EXPECT_TRUE(same);
    // With no process to visit, the start of the phase itself reports the way back, in its own
    // scope and with the block. No process passes the signal on, so the console stays empty.
    const std::string back =
        "INIT: send InitSignal back to initialiser 0x" + Hex(manager) + " (block=0x" + Hex(block.block) + ")";
    EXPECT_EQ((std::vector<std::string>{"INIT: strt PHASE: --- 1000 --- ", back,
                                        "INIT: strt      SUB-PHASE: --- 1001 --- ", back}),
              PhaseLines());
    EXPECT_EQ("", console.Text());
}

TEST_F(InitPhaseTest, InsertedSubPhasesRunAfterTheirPhaseInOrderOfInsertion)
{
    TraceOn("InitSigSendStart");
    TraceOn("InitSigSendNext");
    AsManager([&] {
        InitSignal* init = new InitSignal(OSUtil::GetCurrentBlock(), 0);
        PhaseProcess alpha("Alpha", log, init);
        PhaseProcess beta("Beta", log, init);
        // Phase 2 queues 1005 and 1007. Phase 1005 then queues 1006 behind 1007, so the order is
        // 1005, 1007, 1006 by insertion and not by number, all of it before phase 3.
        alpha.onPhase = [](InitBaseSignal* signal) {
            if (signal->getPhase() == 2)
            {
                signal->insertSubPhase(1005);
                signal->insertSubPhase(1007);
            }
            if (signal->getPhase() == 1005)
                signal->insertSubPhase(1006);
            return true;
        };
        for (int32_t phase = 1; phase <= 3; ++phase)
            runInitPhase(phase, init);
        init->free();
    });
    std::vector<std::string> expected;
    for (int phase : {1, 2, 1005, 1007, 1006, 3})
    {
        expected.push_back("Alpha " + std::to_string(phase));
        expected.push_back("Beta " + std::to_string(phase));
    }
    EXPECT_EQ(expected, log.Entries());
    std::vector<std::string> subPhaseLines;
    // PhaseLines empties the output, but the range of the loop is evaluated once, so no line is
    // lost.
    for (const std::string& line : PhaseLines())
    {
        if (line.find("Sub-Phase") != std::string::npos || line.find("SUB-PHASE") != std::string::npos)
            subPhaseLines.push_back(line);
    }
    // The text about the insertion is traced when the sub-phase begins and not when it is queued:
    // 1007 was queued together with 1005, yet its line follows the start of 1005.
    EXPECT_EQ((std::vector<std::string>{
                  "INIT: ---- Sub-Phase inserted subPhase=1005", "INIT: strt      SUB-PHASE: --- 1005 --- ",
                  "INIT: ---- Sub-Phase inserted subPhase=1007", "INIT: strt      SUB-PHASE: --- 1007 --- ",
                  "INIT: ---- Sub-Phase inserted subPhase=1006", "INIT: strt      SUB-PHASE: --- 1006 --- "}),
              subPhaseLines);
}

TEST_F(InitPhaseTest, ProcessMadeDuringAPhaseIsVisitedWhenItsNameSortsAfterTheHolder)
{
    // Held outside the phase work, so the processes made there live on into the later phases.
    std::unique_ptr<PhaseProcess> early;
    std::unique_ptr<PhaseProcess> late;
    AsManager([&] {
        InitSignal* init = new InitSignal(OSUtil::GetCurrentBlock(), 0);
        PhaseProcess maker("Maker", log, init);
        maker.onPhase = [&](InitBaseSignal* signal) {
            if (signal->getPhase() == 1)
            {
                // Alpha sorts before Maker, so phase 1 has already gone past its place and it is
                // first visited in phase 2. Zeta sorts after Maker and still gets phase 1.
                early = std::make_unique<PhaseProcess>("Alpha", log, signal);
                late = std::make_unique<PhaseProcess>("Zeta", log, signal);
            }
            return true;
        };
        runInitPhase(1, init);
        runInitPhase(2, init);
        // The pid map keeps a removed process; the phases no longer visit it.
        init->removeProcess(late->GetPid());
        runInitPhase(3, init);
        EXPECT_EQ(late->GetPid(), init->getPid("Zeta"));
        init->free();
        // Ended inside the manager body, after the last phase; a process that ended earlier could
        // not pass the signal on.
        early.reset();
        late.reset();
    });
    EXPECT_EQ((std::vector<std::string>{"Maker 1", "Zeta 1", "Alpha 2", "Maker 2", "Zeta 2", "Alpha 3", "Maker 3"}),
              log.Entries());
}

TEST_F(InitPhaseTest, PhaseThatDoesNotComeBackPanicsNamingTheLastReceiver)
{
    for (bool initKind : {true, false})
    {
        SCOPED_TRACE(initKind ? "INIT" : "DEINIT");
        // Made anew for each kind, so that each round sees only its own panic.
        PanicRecorder panics;
        // Short, because the phase is meant to time out; the fixture restores the default.
        InitBaseSignal::setPhaseTimeout(50);
        bool cameBack = false;
        AsManager([&] {
            InitSignal* init = new InitSignal(OSUtil::GetCurrentBlock(), 0);
            DeInitSignal* deInit = new DeInitSignal(OSUtil::GetCurrentBlock(), 0);
            PhaseProcess first("First", log, init);
            PhaseProcess keeper("Keeper", log, init);
            deInit->copyPids(init);
            // Keeper holds the signal and the phase runs into its timeout. First sorts before it
            // and has passed the signal on, so Keeper is the last receiver that the panic names.
            keeper.onPhase = [](InitBaseSignal*) { return false; };
            if (initKind)
                runInitPhase(1, init);
            else
                runDeInitPhase(1, deInit);
            // Released late, the signal still finds its way back to the manager.
            OSUtil::Send(new ProbeSig(1), keeper.GetPid());
            // The filter begins with the number of class ids that follow, here one, so only the
            // late phase signal is taken.
            const int filter[] = {1, static_cast<int>((initKind ? InitSignal::classId() : DeInitSignal::classId()))};
            SigBase* back = OSUtil::Receive(filter, 5000);
            // Compares pointers, so a different signal of the same class would not pass.
            cameBack = back == (initKind ? static_cast<SigBase*>(init) : deInit);
            // Freed only after the signal has been received back; until then Keeper still holds it
            // and will send it on.
            init->free();
            deInit->free();
        });
        EXPECT_TRUE(cameBack);
        EXPECT_EQ(std::vector<std::string>{std::string(initKind ? "InitSignal" : "DeInitSignal") +
                                           " timeout. LastReceiver: Keeper"},
                  panics.Texts());
    }
}

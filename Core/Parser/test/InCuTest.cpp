/*
 * Drives the process of the input units through its signals, while the test's thread takes the
 * place of the transport and an owner with scripted answers takes the place of the devices behind
 * the Parser. A test allocates and opens a socket, then sends text lines; the unit splits each
 * line at its semicolons, passes the instructions on, and writes one answer back, followed by the
 * confirmation of the line. The answer must in turn be confirmed before the same unit answers its
 * next line, so the order of the helper calls matters. Beside the answers, the tests check the
 * logs, the trace, the close events and the watchdog link, which is reached statically and is
 * therefore shared between tests.
 */
#include "AllocCuSig.h"
#include "AsyncTraceLines.h"
#include "CloseCuSig.h"
#include "CuEventSignal.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "GPInfoSignal.h"
#include "InCu.h"
#include "InCuProcess.h"
#include "OccupyTable.h"
#include "OpenCuSig.h"
#include "OSUtilProcessInfo.h"
#include "ParserTestSupport.h"
#include "ProcessTestSupport.h"
#include "SWWatchdogLink.h"
#include "TavokSig.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Bound of a receive that only a hang reaches.
constexpr int32_t HANG_BOUND_MS = WAIT_UNTIL_BOUND_MS;
// The trace test spells this value out twice in its expected text, as decimal 1179905 and as
// 0x120101, so both must change with it.
constexpr uint32_t SOCKET_A = 0x00120101;
constexpr uint32_t SOCKET_B = 0x00130101;
constexpr uint32_t SOCKET_C = 0x00140101;

// The line is passed by reference and edited. Trailing blanks go first, then a last '!', '&' or
// '*' is overwritten by one blank: "A;B* \t\n" becomes "A;B ". An '&' gives the same mode as no
// marker, but is still replaced. A marker needs something before it: "*" and "! \n" stay
// untouched, trailing blanks included, whereas " !" counts because a blank precedes the marker.
TEST(InCuAnswerModeTest, TheLastCharacterSelectsTheModeAndTheLineIsCut)
{
    struct Case
    {
        std::string line;
        InCu::AnswerMode mode;
        std::string after;
    };
    const Case cases[] = {
        {"A;B", InCu::MODE_LAST, "A;B"},
        {"A;B!", InCu::MODE_ALL, "A;B "},
        {"A;B&", InCu::MODE_LAST, "A;B "},
        {"A;B*", InCu::MODE_HEAD, "A;B "},
        {"A;B* \t\n", InCu::MODE_HEAD, "A;B "},
        {"A;B \t\n", InCu::MODE_LAST, "A;B"},
        {"*", InCu::MODE_LAST, "*"},
        {"! \n", InCu::MODE_LAST, "! \n"},
        {"   ", InCu::MODE_LAST, "   "},
        {"", InCu::MODE_LAST, ""},
        {" !", InCu::MODE_ALL, "  "},
    };
    for (const Case& c : cases)
    {
        // The quotes make trailing blanks visible in the failure output.
        SCOPED_TRACE("'" + c.line + "'");
        // A copy, because answerMode rewrites its argument and the case is const.
        std::string line = c.line;
        EXPECT_EQ(c.mode, InCu::answerMode(line));
        EXPECT_EQ(c.after, line);
    }
}

// The text may be an instruction or an answer. For an answer the head, "RA" or "RE" with its code,
// is skipped before the comparison, so "RE 00503 ACT:X" counts. "RAX 00000 ACT:Y" has no such head
// and "XACT:TEMP?" does not begin with the prefix, so neither counts.
TEST(InCuProcessTest, ActualValuesAreTheCommandsThatBeginWithACT)
{
    struct Case
    {
        const char* text;
        bool actual;
    };
    const Case cases[] = {
        {"ACT:TEMP?", true},        {"RA 00000 ACT:TEMP 21.5", true}, {"RE 00503 ACT:X", true},
        {"PPMP:DIVO 0.5", false},   {"RA 00000 PPMP:DIVO ", false},   {"XACT:TEMP?", false},
        {"RAX 00000 ACT:Y", false}, {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.actual, InCuProcess::isActualValue(c.text));
    }
}

// The test's thread plays "Tavok": an external process to which the input unit process registers,
// answers allocations and writes its answers.
class TavokEndpoint
{
protected:
    TavokEndpoint() { RegisterExternalProcess("Tavok", TAVOK_PID, OSUtil::MAIN_BLOCK); }
    ~TavokEndpoint() { UnregisterExternalProcess(TAVOK_PID); }
    static constexpr int32_t TAVOK_PID = 0x10000620;
};

// The input unit's process with its logs, and the two further receivers of its close events; made in
// the Parser's block before the start-up phases.
struct InCuParts
{
    InCuParts()
    {
        // The link is static and outlives a test, so what an earlier test left in it is cleared
        // here, and again in the destructor for the next one.
        InCuProcess::watchdog().reset();
    }
    ~InCuParts()
    {
        InCuProcess::watchdog().reset();
    }
    // The two receivers are created first because their pids exist only then; all pids are in the
    // init signal before the input process starts.
    void Make(InitSignal& init)
    {
        inCu = std::make_unique<InCuProcess>("TestCore", instructionLog, filteredLog, rejectionLog);
        miscMainProcess = std::make_unique<ScopedProcess>(miscMain, "DynamicMiscMain");
        parameterHandlerProcess = std::make_unique<ScopedProcess>(parameterHandler, "ParameterHandler");
        // The same number as TavokEndpoint::TAVOK_PID, which is protected there and out of reach
        // here; the two have to change together.
        init.setPid("Tavok", 0x10000620);
        init.setPid("DynamicMiscMain", miscMainProcess->pid);
        init.setPid("ParameterHandler", parameterHandlerProcess->pid);
        inCu->Start();
    }

    // The logs are built on the test's thread: its block's diagnosis is the receiver.
    DiagTestReceiver diag{OSUtil::GetCurrentBlock()};
    // The format gives core name, controller and text, for example "TestCore, 3, MNEM 1". The
    // tests read the entries back through diag by the four-letter names.
    std::shared_ptr<DiagBuffer> instructionLog = std::make_shared<DiagBuffer>("INST", "%s, %d, %s");
    std::shared_ptr<DiagBuffer> filteredLog = std::make_shared<DiagBuffer>("IINS", "%s, %d, %s");
    std::shared_ptr<DiagBuffer> rejectionLog = std::make_shared<DiagBuffer>("REPL", "%s, %d, %s");
    RecordingProcess miscMain;
    RecordingProcess parameterHandler;
    // Each of these runs a recorder declared above it. Members are destroyed in reverse order, so
    // a process is gone before its recorder, and inCu, declared last, goes first.
    std::unique_ptr<ScopedProcess> miscMainProcess;
    std::unique_ptr<ScopedProcess> parameterHandlerProcess;
    std::unique_ptr<InCuProcess> inCu;
};

// The order of the bases matters. "Tavok" is registered and the parts are built before
// ParserFixture is constructed, since the function given to it uses those parts; on the way down
// the endpoint is unregistered last.
class InCuTest : protected TavokEndpoint, protected InCuParts, public ParserFixture
{
protected:
    // The function given to the fixture touches only members of InCuParts, which is complete by
    // then; the members of this class are not yet constructed at that point.
    InCuTest() : ParserFixture([this](InitSignal& init) { Make(init); })
    {
        owner->answer = [](TotabSignal& command) -> int32_t {
            // Q? and ACT:VAL? deliver the value 5. Commands without an output return 0 and set
            // nothing, so their answers show just the mnemonic, as in "RA 00000 MNEM ".
            if (command.getToken() == 2 || command.getToken() == 5)
                command.setInt(5, 0, 0);
            // Long enough that a few of these answers exceed the out buffer of 1024 bytes.
            if (command.getToken() == 4)
                command.setStr(std::string(400, 'x').c_str(), 0, 0);
            return 0;
        };
        // The second column is the token that the owner's functions test. The last one is the
        // occupation class: MNEM and RNG belong to 0x2, the class that the occupation test takes
        // for controller 3.
        Register({
            {"MNEM [<in:int>]", 1, "ParserTestOwner", nullptr, 0x2},
            {"Q? <out:int>", 2, "ParserTestOwner", nullptr, 0x1},
            {"RNG <in:Int_0_100>", 3, "ParserTestOwner", nullptr, 0x2},
            {"TXT? <out:str>", 4, "ParserTestOwner", nullptr, 0x1},
            {"ACT:VAL? <out:int>", 5, "ParserTestOwner", nullptr, 0x1},
            {"HOLD", HOLD, "ParserTestOwner", nullptr, 0x1},
        });
        // The owner keeps a HOLD to answer it when the test says, as a device answers a command when its
        // work has ended.
        owner->keep = [this](TotabSignal* command) {
            // False lets the command be answered at once; true leaves it unanswered, with its
            // pointer in held.
            if (command->getToken() != HOLD)
                return false;
            held.store(command);
            return true;
        };
        // Comes last, so that the commands and both owner functions are in place when the start-up
        // is completed.
        FinishStart();
    }
    // Runs before the destructor of ParserFixture. Left to InCuParts, the input process would be
    // destroyed only after the fixture it works with.
    ~InCuTest() override { inCu.reset(); }

    static constexpr int32_t HOLD = 6;

    // Answers the HOLD that the owner keeps, once it has one.
    void AnswerTheHeldCommand()
    {
        // The exchange empties held, so that a later wait for a command does not see this one
        // again. There is room for a single pointer: a second HOLD arriving before this answer
        // would overwrite the first, so a test keeps one at a time.
        ASSERT_TRUE(WaitUntil([&] { return held.load() != nullptr; }));
        TotabSignal* command = held.exchange(nullptr);
        command->setReplyCode(0);
        command->setAck(1);
        command->ReturnToSender();
    }

    // Returns the answer whether the unit was granted or refused; the caller decides which one it
    // wants. The single out buffer is what makes a second line wait for a confirmation, and its
    // 1024 bytes set the length at which a long answer is cut.
    SignalHandle<AllocCuSig> Allocate(uint32_t socketId, int32_t controllerId)
    {
        auto* alloc = new AllocCuSig();
        alloc->setName("IN");
        alloc->setNewSid(socketId);
        alloc->setCid(controllerId);
        alloc->setOutBufferCount(1);
        alloc->setInBufferCount(1);
        alloc->setOutBufferSize(1024);
        alloc->setInBufferSize(1024);
        OSUtil::Send(alloc, inCu->GetPid());
        SignalHandle<AllocCuSig> answer = ReceiveSignal<AllocCuSig>(HANG_BOUND_MS);
        EXPECT_NE(nullptr, answer) << "no answer to the allocation";
        return answer;
    }
    // A failed ASSERT leaves only this helper, not the calling test, which would then go on
    // without a unit. The open itself is not waited for; what is sent afterwards is handled behind
    // it.
    void OpenUnit(uint32_t socketId, int32_t controllerId)
    {
        SignalHandle<AllocCuSig> answer = Allocate(socketId, controllerId);
        ASSERT_TRUE(answer != nullptr && !answer->isRejected());
        auto* open = new OpenCuSig();
        open->setSid(socketId);
        open->setCid(controllerId);
        OSUtil::Send(open, inCu->GetPid());
    }
    // Returns before the close is handled. A test that depends on its effect has to wait with
    // Settle on another open socket, or for a close event.
    void CloseUnit(uint32_t socketId)
    {
        auto* close = new CloseCuSig();
        close->setSid(socketId);
        OSUtil::Send(close, inCu->GetPid());
    }
    // Waits until the process has handled everything sent before (it refuses a second unit for a
    // socket that has one).
    void Settle(uint32_t openSocket)
    {
        SignalHandle<AllocCuSig> answer = Allocate(openSocket, 0);
        // Without a unit on openSocket the allocation would be granted and this check would fail,
        // so Settle must not be called for a closed socket.
        EXPECT_TRUE(answer != nullptr && answer->isRejected());
    }
    // Without text the signal carries no data, which is the form used for confirmations and
    // errors. The length travels as 16 bits, so a text must stay below 65536 bytes.
    void SendUnit(uint32_t socketId, int32_t kind, const std::string& text = {})
    {
        auto* unit = new TavokSig();
        if (!text.empty())
        {
            // Copied without a terminating zero, as the length goes along. Nothing here deletes
            // the array; it is handed over to the signal.
            auto* data = new uint8_t[text.size()];
            std::memcpy(data, text.data(), text.size());
            unit->setData(data, static_cast<uint16_t>(text.size()), true);
        }
        unit->setSid(socketId);
        unit->setKind(kind);
        OSUtil::Send(unit, inCu->GetPid());
    }
    // The answer line that the unit writes into the socket for the last line sent; the line's own
    // confirmation follows it. With confirm, the answer is confirmed as the transport would.
    std::string Answer(uint32_t socketId, bool confirm = true)
    {
        SignalHandle<TavokSig> answer = ReceiveSignal<TavokSig>(HANG_BOUND_MS);
        // Returned as text so that the comparison in the calling test shows what happened.
        if (answer == nullptr)
            return "no answer";
        EXPECT_EQ(TavokSig::KIND_DATA, answer->getKind());
        EXPECT_EQ(socketId, answer->getSid());
        // Taking the confirmation here as well leaves the queue empty, which the later checks with
        // RECEIVE_NO_WAIT rely on.
        SignalHandle<TavokSig> confirmation = ReceiveSignal<TavokSig>(HANG_BOUND_MS);
        EXPECT_TRUE(confirmation != nullptr && confirmation->getKind() == TavokSig::KIND_DONE);
        const std::string text = answer->dataAsString();
        // Gives the out buffer back. With confirm false it stays in use and the unit's next line
        // has to wait.
        if (confirm)
            SendUnit(socketId, TavokSig::KIND_DONE);
        return text;
    }
    std::string Line(uint32_t socketId, const std::string& line)
    {
        SendUnit(socketId, TavokSig::KIND_DATA, line);
        return Answer(socketId);
    }
    // The HOLD that the owner keeps, not yet answered.
    std::atomic<TotabSignal*> held{nullptr};

    size_t CuEvents(RecordingProcess& receiver)
    {
        size_t count = 0;
        for (const ReceivedSignal& signal : receiver.Received())
            count += signal.classId == CuEventSignal::classId() ? 1 : 0;
        return count;
    }
};

// Without a marker or with '&' the last answer goes back, with '!' all of them joined by
// semicolons, with '*' the head alone. A refused instruction ends the line and its answer is the
// last: after RNG 101 the Q? no longer appears. A semicolon at the end stays in the answer, as in
// "Q 5;". A lone "*" is no marker but an unknown instruction, so its text is returned with 00503,
// unlike "XYZZY*".
TEST_F(InCuTest, TheEndMarkerSelectsHowMuchOfTheAnswersGoesBack)
{
    struct Case
    {
        const char* line;
        const char* answer;
    };
    const Case cases[] = {
        {"MNEM 1;Q?;MNEM 2", "RA 00000 MNEM "},
        {"MNEM 1;Q?;MNEM 2!", "RA 00000 MNEM ;Q 5;MNEM "},
        {"MNEM 1;Q?;MNEM 2&", "RA 00000 MNEM "},
        {"MNEM 1;Q?;MNEM 2*", "RA 00000"},
        {"Q?;MNEM 2;Q?  \t\n", "RA 00000 Q 5"},
        {"MNEM 1;Q?;", "RA 00000 Q 5;"},
        {"MNEM 1;Q?;!", "RA 00000 MNEM ;Q 5;"},
        {"MNEM 1;Q?; &", "RA 00000 Q 5;"},
        {"MNEM 1;RNG 101;Q?", "RE 00502 RNG 101"},
        {"MNEM 1;RNG 101;Q?!", "RE 00502 MNEM ;RNG 101"},
        {"XYZZY*", "RE 00503"},
        {"*", "RE 00503 *"},
    };
    OpenUnit(SOCKET_A, 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.answer, Line(SOCKET_A, c.line));
    }
}

TEST_F(InCuTest, TheWayOfALineIsTraced)
{
    // The scopes are switched on for the block of the unit's process.
    std::optional<AsyncTraceLines> trace;
    // Built inside the unit's block, and held in an optional so that it can be removed in that
    // same block at the end.
    RunInParserBlock(block, [&] {
        trace.emplace(std::initializer_list<const char*>{"InCuOpen", "InCuTavokSigReceive", "InCuHandleIndication",
                                                         "InCuSendIndic", "InCuSendInstr"},
                      TraceScope::ASYNC | TraceScope::LEVEL1 | TraceScope::LEVEL2);
    });
    OpenUnit(SOCKET_A, 3);
    EXPECT_EQ("RA 00000 MNEM ;Q 5", Line(SOCKET_A, "MNEM 1;Q?!"));
    SendUnit(SOCKET_A, TavokSig::KIND_TRANSMIT_ERROR);
    SendUnit(SOCKET_A, TavokSig::KIND_WRONG_SOCKET);
    // Makes sure that the last two signals have been traced before the lines are read.
    Settle(SOCKET_A);
    // The lengths can be checked by hand: "MNEM 1;Q?!" has 10 characters, "RA 00000 MNEM ;Q 5" has
    // 18. The blank in 'Q? ' is where the end marker stood. The received CONFIRMATION is the one
    // that Answer sends, and a kind the unit does not handle shows as -unexpected-.
    EXPECT_EQ((std::vector<std::string>{
                  "InCu call sock=1179905 Tavok-OPEN",
                  "InCu: recv TavokSig INDICATION (len=10) buf='MNEM 1;Q?!'",
                  "InCu: xxxx str0='MNEM 1'",
                  "InCu: send InstructionSignal to Parser 'MNEM 1'",
                  "InCu: xxxx str1='Q? '",
                  "InCu: send InstructionSignal to Parser 'Q? '",
                  "InCu: send TavokSig INDICATION back (\"RA 00000 MNEM ;Q 5\")",
                  "InCu: ---- data: (18) 'RA 00000 MNEM ;Q 5'",
                  "InCu: send TavokSig INDICATION (len=18) buf='RA 00000 MNEM ;Q 5' socket=0x120101",
                  "InCu: send TavokSig CONFIRMATION back",
                  "InCu: recv TavokSig CONFIRMATION",
                  "InCu: recv TavokSig TRANSMIT_ERROR",
                  "InCu: recv TavokSig -unexpected-",
              }),
              trace->Lines());
    RunInParserBlock(block, [&] { trace.reset(); });
}

// RNG takes 0 to 100, so 101 is refused with 00502 and ACT:VAL? never gets as far as the log. The
// full log holds instruction and answer for both executed steps; the refusal is entered in "REPL"
// in addition.
TEST_F(InCuTest, ARejectedInstructionEndsTheLineAndIsLogged)
{
    OpenUnit(SOCKET_A, 3);
    EXPECT_EQ("RE 00502 RNG 101", Line(SOCKET_A, "MNEM 1;RNG 101;ACT:VAL?"));
    EXPECT_EQ((std::vector<std::string>{"TestCore, 3, MNEM 1", "TestCore, 3, RA 00000 MNEM ", "TestCore, 3, RNG 101",
                                        "TestCore, 3, RE 00502 RNG 101"}),
              diag.entries("INST"));
    EXPECT_EQ((std::vector<std::string>{"TestCore, 3, RE 00502 RNG 101"}), diag.entries("REPL"));
}

TEST_F(InCuTest, ActualValueTrafficStaysOutOfTheFilteredLog)
{
    OpenUnit(SOCKET_A, 3);
    EXPECT_EQ("RA 00000 MNEM ", Line(SOCKET_A, "ACT:VAL?;MNEM 1"));
    // Two instructions and two answers. The filtered log lacks both entries of ACT:VAL?, since its
    // answer is recognised behind the reply head too.
    EXPECT_EQ(4u, diag.entries("INST").size());
    EXPECT_EQ((std::vector<std::string>{"TestCore, 3, MNEM 1", "TestCore, 3, RA 00000 MNEM "}),
              diag.entries("IINS"));
    EXPECT_TRUE(diag.entries("REPL").empty());
}

TEST_F(InCuTest, ALongAnswerIsCutToTheOutBuffer)
{
    OpenUnit(SOCKET_A, 3);
    const std::string answer = Line(SOCKET_A, "TXT?;TXT?;TXT?;TXT?;TXT?;TXT?;TXT?!");
    // Seven texts of 400 characters would come to more than 2800; of the 1024 bytes 1023 are used,
    // and the beginning of the answer is what is kept.
    EXPECT_EQ(1023u, answer.size());
    EXPECT_TRUE(answer.starts_with("RA 00000 TXT ")) << answer;
}

TEST_F(InCuTest, ALineWaitsForTheConfirmationOfThePreviousAnswer)
{
    OpenUnit(SOCKET_A, 3);
    SendUnit(SOCKET_A, TavokSig::KIND_DATA, "Q?");
    SendUnit(SOCKET_A, TavokSig::KIND_DATA, "MNEM 1");
    EXPECT_EQ("RA 00000 Q 5", Answer(SOCKET_A, false));
    // Without this wait the next check could pass merely because the process had not yet reached
    // the second line.
    Settle(SOCKET_A);
    EXPECT_EQ(nullptr, ReceiveSignal<TavokSig>(OSUtil::RECEIVE_NO_WAIT)) << "the second line did not wait";
    SendUnit(SOCKET_A, TavokSig::KIND_DONE);
    EXPECT_EQ("RA 00000 MNEM ", Answer(SOCKET_A));
}

// A command answered only when its work ends holds the unit that sent it, and no other: another
// controller's lines are answered and a further unit opens meanwhile; the held line goes on once the
// answer comes.
TEST_F(InCuTest, AnInstructionAnsweredLaterHoldsNoOtherUnit)
{
    OpenUnit(SOCKET_A, 3);
    OpenUnit(SOCKET_B, 4);
    SendUnit(SOCKET_A, TavokSig::KIND_DATA, "Q?;HOLD;Q?!");
    // Holds the other units back until A is really in the middle of its line, with its first Q?
    // answered and HOLD outstanding.
    ASSERT_TRUE(WaitUntil([&] { return held.load() != nullptr; }));
    EXPECT_EQ("RA 00000 Q 5", Line(SOCKET_B, "Q?"));
    OpenUnit(SOCKET_C, 5);
    EXPECT_EQ("RA 00000 MNEM ", Line(SOCKET_C, "MNEM 1"));
    AnswerTheHeldCommand();
    EXPECT_EQ("RA 00000 Q 5;HOLD;Q 5", Answer(SOCKET_A));
    EXPECT_EQ("RA 00000 Q 5", Line(SOCKET_A, "Q?"));
}

// The answer of an instruction whose unit has been closed meanwhile is dropped, also when a new unit
// has the socket by then: the new unit's lines get their own answers.
TEST_F(InCuTest, TheAnswerForAClosedUnitIsDropped)
{
    OpenUnit(SOCKET_A, 3);
    SendUnit(SOCKET_A, TavokSig::KIND_DATA, "HOLD");
    // The command must have reached the owner before the close, or there would be no late answer
    // to drop.
    ASSERT_TRUE(WaitUntil([&] { return held.load() != nullptr; }));
    CloseUnit(SOCKET_A);
    OpenUnit(SOCKET_A, 3);
    Settle(SOCKET_A);
    AnswerTheHeldCommand();
    // Had the late answer been written, it would be the first signal in the queue and this
    // comparison would get it instead.
    EXPECT_EQ("RA 00000 Q 5", Line(SOCKET_A, "Q?"));
    Settle(SOCKET_A);
    EXPECT_EQ(nullptr, ReceiveSignal<TavokSig>(OSUtil::RECEIVE_NO_WAIT)) << "the dropped answer was written";
}

// KIND_WRONG_SOCKET leaves unit A answering as usual. KIND_TRANSMIT_ERROR does not count as a
// confirmation: the only out buffer of B stays in use, so the following MNEM 1 gets no answer.
TEST_F(InCuTest, ATransmitErrorKeepsTheOutBufferAndOtherKindsChangeNothing)
{
    OpenUnit(SOCKET_A, 3);
    OpenUnit(SOCKET_B, 3);
    SendUnit(SOCKET_A, TavokSig::KIND_WRONG_SOCKET);
    EXPECT_EQ("RA 00000 Q 5", Line(SOCKET_A, "Q?"));
    SendUnit(SOCKET_B, TavokSig::KIND_DATA, "Q?");
    EXPECT_EQ("RA 00000 Q 5", Answer(SOCKET_B, false));
    SendUnit(SOCKET_B, TavokSig::KIND_TRANSMIT_ERROR);
    SendUnit(SOCKET_B, TavokSig::KIND_DATA, "MNEM 1");
    Settle(SOCKET_B);
    EXPECT_EQ(nullptr, ReceiveSignal<TavokSig>(OSUtil::RECEIVE_NO_WAIT)) << "a line was answered after the error";
}

// A close event is sent when the controller's last open unit closes, to both receivers. Closing C,
// allocated but never opened, sends none, nor does closing A while B is still open.
TEST_F(InCuTest, OnlyTheControllersLastOpenUnitReleasesWhatTheControllerHolds)
{
    OpenUnit(SOCKET_A, 3);
    OpenUnit(SOCKET_B, 3);
    // A pending unit of the controller closes while the controller has one open unit.
    SignalHandle<AllocCuSig> pending = Allocate(SOCKET_C, 3);
    ASSERT_TRUE(pending != nullptr && !pending->isRejected());
    CloseUnit(SOCKET_C);
    CloseUnit(SOCKET_A);
    Settle(SOCKET_B);
    EXPECT_EQ(0u, CuEvents(miscMain));
    CloseUnit(SOCKET_B);
    ASSERT_TRUE(WaitUntil([&] { return CuEvents(miscMain) == 1 && CuEvents(parameterHandler) == 1; }));
    OpenUnit(SOCKET_A, 4);
    Settle(SOCKET_A);
    EXPECT_EQ(1u, CuEvents(miscMain));
}

TEST_F(InCuTest, AClosingPendingUnitLeavesTheOccupationsOfTheOpenOne)
{
    OpenUnit(SOCKET_A, 3);
    EXPECT_EQ("RA 00000 MNEM ", Line(SOCKET_A, "MNEM 1"));
    // The occupation is taken inside the Parser's block, whose table the instructions are checked
    // against.
    RunInParserBlock(block, [&] { EXPECT_TRUE(Parser::getOccupyTable()->occupy(0x2, 3)); });
    SignalHandle<AllocCuSig> pending = Allocate(SOCKET_B, 3);
    ASSERT_TRUE(pending != nullptr && !pending->isRejected());
    CloseUnit(SOCKET_B);
    Settle(SOCKET_A);
    // Another controller still finds the class held by controller 3.
    OpenUnit(SOCKET_C, 4);
    EXPECT_EQ("RE 00504 MNEM 1", Line(SOCKET_C, "MNEM 1"));
    CloseUnit(SOCKET_A);
    // The event shows that the close has been handled, so controller 4 asks only after the class
    // has been released.
    ASSERT_TRUE(WaitUntil([&] { return CuEvents(miscMain) == 1; }));
    EXPECT_EQ("RA 00000 MNEM ", Line(SOCKET_C, "MNEM 1"));
}

TEST_F(InCuTest, AfterTheStartOfTheShutDownNoCloseIsAnnouncedAndNoLineWaitsForTheParser)
{
    OpenUnit(SOCKET_A, 3);
    // The open has to be handled before the shut-down phase runs.
    Settle(SOCKET_A);
    DeInitSignal* deInit = nullptr;
    RunInParserBlock(block, [&] {
        deInit = new DeInitSignal(OSUtil::GetCurrentBlock(), 0);
        deInit->copyPids(initSignal);
        runDeInitPhase(5, deInit);
    });
    // Nothing comes back for the instruction: the answer has neither head nor reply.
    EXPECT_EQ(" ", Line(SOCKET_A, "MNEM 1"));
    // SOCKET_A was never closed, so this phase runs with an open unit, and still neither receiver
    // gets an event. The one signal serves both phases and is freed after the second.
    RunInParserBlock(block, [&] {
        runDeInitPhase(6, deInit);
        deInit->free();
    });
    EXPECT_EQ(0u, CuEvents(miscMain));
    EXPECT_EQ(0u, CuEvents(parameterHandler));
}

TEST_F(InCuTest, EveryHandledLineIsReportedToTheWatchdog)
{
    RecordingProcess watchdog;
    // Set before the process exists, so that no report can arrive without it. Returning the signal
    // is the answer that the link waits for.
    watchdog.onSignal = [](SigBase* signal) {
        auto* report = signalCast<GPInfoSignal>(signal);
        EXPECT_TRUE(report != nullptr && report->getValue() == 2 && report->getText().empty());
        signal->ReturnToSender();
    };
    ScopedProcess watchdogProcess(watchdog, "SWWatchdog", block);
    OpenUnit(SOCKET_A, 3);
    EXPECT_EQ("RA 00000 Q 5", Line(SOCKET_A, "Q?"));
    EXPECT_EQ("RA 00000 MNEM ", Line(SOCKET_A, "MNEM"));
    EXPECT_TRUE(watchdog.WaitForCount(2));
    EXPECT_EQ(watchdogProcess.pid, InCuProcess::watchdog().getPid());
}

TEST_F(InCuTest, AWatchdogThatDoesNotAnswerIsLookedUpAgain)
{
    // A short timeout, as the recorder below has no onSignal and so never returns a report.
    InCuProcess::watchdog().setTimeout(10);
    RecordingProcess watchdog;
    ScopedProcess watchdogProcess(watchdog, "SWWatchdog", block);
    OpenUnit(SOCKET_A, 3);
    EXPECT_EQ("RA 00000 Q 5", Line(SOCKET_A, "Q?"));
    // The missing answer makes the link forget the pid. Opening the next unit looks it up again,
    // which the check after Settle confirms.
    EXPECT_TRUE(WaitUntil([&] { return !InCuProcess::watchdog().isKnown(); }));
    OpenUnit(SOCKET_B, 3);
    Settle(SOCKET_B);
    EXPECT_EQ(watchdogProcess.pid, InCuProcess::watchdog().getPid());
    // The unit goes on with its lines meanwhile.
    EXPECT_EQ("RA 00000 MNEM ", Line(SOCKET_B, "MNEM"));
}
}  // namespace

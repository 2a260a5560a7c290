#include "EvCu.h"
#include "EvCuProcess.h"
#include "CuTestSupport.h"
#include "EventController.h"
#include "EventSignal.h"
#include "GPInfoSignal.h"
#include "InstructionSignal.h"
#include "Parser.h"
#include "StateEventSignal.h"
#include "TotabSignal.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace
{
TEST(EvCuLineTest, TheEventLineHasTypeNumberStampAndParameter)
{
    struct Case
    {
        char type;
        uint32_t number;
        uint32_t stamp;
        int32_t parameter;
        const char* line;
    };
    const Case cases[] = {
        {'E', 23000, 1234567, 1, "EE 23000, 1234567, 1"},
        {'C', 3, 5, -1, "EC 00003, 5, -1"},
        {'V', 99999, 4294967295u, -2147483647 - 1, "EV 99999, 4294967295, -2147483648"},
        // Beyond five digits the line no longer fits one line buffer: it is sent whole.
        {'V', 1234567, 4294967295u, -2147483647 - 1, "EV 1234567, 4294967295, -2147483648"},
    };
    for (const Case& each : cases)
        EXPECT_EQ(each.line, EvCu::formatEventLine(each.type, each.number, each.stamp, each.parameter));
    EXPECT_EQ(33u, EvCu::formatEventLine('V', 99999, 4294967295u, -2147483647 - 1).size());
}

// An "EvCuProcess" and a Parser in a block; the test's thread plays "Tavok" and the block's
// EventController: the process's requests come to it, and it answers them.
class EvCuTest : public CuUnitTest
{
protected:
    static constexpr int32_t CONTROLLER = 7;
    static constexpr uint32_t SOCKET = 0x00070001;

    EvCuTest() : CuUnitTest({"EventController"})
    {
        StartBlock(
            [&] {
                parser = std::make_unique<Parser>();
                process = std::make_unique<EvCuProcess>();
                parser->Start();
                process->Start();
            },
            3,
            [] {
                // The row of the misc main's table.
                const SyntaxTableEntry rows[] = {
                    {"~ERR? <out:str>[<out:str>[<out:str>]]", EvCuProcess::TOKEN_ERRORS, "EvCuProcess", nullptr, 1u << 10},
                };
                Parser::registerSyntaxList(1, rows);
            });
    }
    ~EvCuTest() override
    {
        process.reset();
        parser.reset();
    }

    bool Open(uint32_t socketId, int32_t controllerId, uint16_t outSize = 1024)
    {
        return Connect(process->GetPid(), "EV", socketId, controllerId, outSize, 0);
    }
    void Event(int32_t type, int32_t number, int32_t parameter, int32_t mode = 0, int32_t target = 0,
               bool exclude = false)
    {
        auto* event = new EventSignal(type, number, parameter, target, exclude);
        event->setMode(mode);
        event->Send(process->GetPid());
    }
    void StateEvent(uint32_t socketId, int32_t number)
    {
        (new StateEventSignal(socketId, 'S', number, 0))->Send(process->GetPid());
    }
    // The next request to the controller: "<value> <socket> <text>". A request for the state events is
    // held until Answer; the other one goes back at once.
    std::string NextRequest()
    {
        SignalHandle<GPInfoSignal> request = ReceiveSignal<GPInfoSignal>(HANG_BOUND_MS);
        if (request == nullptr)
            return "no request";
        const std::string text = std::to_string(request->getValue()) + " " +
                                 std::to_string(request->getProcess()) + " " + request->getText();
        if (request->getValue() == EventController::REQUEST_STATE_EVENTS)
            held.push_back(std::move(request));
        else
            request.release()->ReturnToSender();
        return text;
    }
    // Gives the oldest held request back, as the controller does once it has handled it.
    void Answer()
    {
        ASSERT_FALSE(held.empty());
        held.front().release()->ReturnToSender();
        held.erase(held.begin());
    }
    // The next frame: "<socket> <line>", the stamp replaced by "t"; the frame kept unconfirmed.
    std::string NextLine(int32_t timeoutMs = HANG_BOUND_MS)
    {
        SignalHandle<TavokSig> frame = NextUnit(timeoutMs);
        if (frame == nullptr)
            return "no line";
        std::string line = frame->dataAsString();
        const size_t first = line.find(", ");
        const size_t second = line.find(", ", first + 2);
        if (first != std::string::npos && second != std::string::npos)
            line.replace(first + 2, second - first - 2, "t");
        sent.push_back(std::move(frame));
        return std::to_string(sent.back()->getSid() & 0xFF) + " " + line;
    }
    // The lines already sent, once the process has settled.
    std::vector<std::string> SentLines()
    {
        Settle();
        std::vector<std::string> lines;
        for (std::string line = NextLine(OSUtil::RECEIVE_NO_WAIT); line != "no line"; line = NextLine(OSUtil::RECEIVE_NO_WAIT))
            lines.push_back(line);
        return lines;
    }
    bool NoLine() { return NextUnit(OSUtil::RECEIVE_NO_WAIT) == nullptr; }
    bool NoRequest() { return ReceiveSignal<GPInfoSignal>(OSUtil::RECEIVE_NO_WAIT) == nullptr; }
    // Confirms the oldest sent frames.
    void ConfirmSent(size_t count)
    {
        for (size_t i = 0; i < count && !sent.empty(); ++i)
        {
            Confirm(std::move(sent.front()), process->GetPid());
            sent.erase(sent.begin());
        }
    }
    // Start-up done with no connection open.
    void StartupDone() { Event('C', 10, 0); }
    // The answer line of an instruction from the controller.
    std::string Ask(const std::string& line)
    {
        auto* instruction = new InstructionSignal(line);
        instruction->setCuId(CONTROLLER);
        OSUtil::Send(instruction, parser->GetPid());
        SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(HANG_BOUND_MS);
        if (answer == nullptr)
            return "no answer";
        return std::string(answer->isAccepted() != 0 ? "RA " : "RE ") + std::to_string(answer->getReplyCode()) + " " +
               answer->getReplyText();
    }
    // Waits until the process has handled everything sent to it before.
    void Settle() { EXPECT_EQ("RA 0", Ask("~ERR?").substr(0, 4)); }

    std::unique_ptr<Parser> parser;
    DiagTestReceiver diag{block};
    std::unique_ptr<EvCuProcess> process;
    std::vector<SignalHandle<GPInfoSignal>> held;
    std::vector<SignalHandle<TavokSig>> sent;
};

TEST_F(EvCuTest, BeforeStartUpAConnectionGetsEC3AndTheHandshakeBringsStateAndStoredEvents)
{
    ASSERT_TRUE(Open(SOCKET, CONTROLLER));
    EXPECT_EQ("1 EC 00003, t, 0", NextLine());
    EXPECT_EQ("12200 0 Request-EC10", NextRequest());
    Event('V', 500, 1);      // not kept: lost before start-up
    Event('V', 10180, 2, 1);  // kept
    Event('V', 10181, 3, 2);  // kept, replaced below
    Event('V', 10181, 4, 2);
    Event('V', 10182, 5, 1);
    Event('V', 10182, 0, 3);  // removed
    StartupDone();
    EXPECT_EQ("1 EC 00010, t, 0", NextLine());
    EXPECT_EQ("12201 " + std::to_string(SOCKET) + " Request-StateEvents", NextRequest());
    StateEvent(SOCKET, 1234);
    Event('V', 600, 6);  // after EC 10: held until the handshake ends
    Answer();
    EXPECT_EQ("1 ES 01234, t, 0", NextLine());
    EXPECT_EQ("1 EV 10180, t, 2", NextLine());
    EXPECT_EQ("1 EV 10181, t, 4", NextLine());
    EXPECT_EQ("1 EV 00600, t, 6", NextLine());
    Event('V', 700, 7);
    EXPECT_EQ("1 EV 00700, t, 7", NextLine());
    EXPECT_TRUE(NoLine());
    EXPECT_TRUE(process->isStartupDone());
}

// Told by EC 10 that start-up is done, a controller may have the module raise events before the event
// controller has answered its request for the state events: those events come once the last answer is
// in, after the state and stored events, each to the connections it is meant for and a stored one once.
TEST_F(EvCuTest, EventsThatComeWhileTheConnectionsWaitForTheirStateEventsFollowThemInOrder)
{
    ASSERT_TRUE(Open(SOCKET, CONTROLLER));
    ASSERT_TRUE(Open(SOCKET + 1, CONTROLLER + 1));
    EXPECT_EQ("1 EC 00003, t, 0", NextLine());
    EXPECT_EQ("2 EC 00003, t, 0", NextLine());
    EXPECT_EQ("12200 0 Request-EC10", NextRequest());
    EXPECT_EQ("12200 0 Request-EC10", NextRequest());
    StartupDone();
    EXPECT_EQ("1 EC 00010, t, 0", NextLine());
    EXPECT_EQ("12201 " + std::to_string(SOCKET) + " Request-StateEvents", NextRequest());
    EXPECT_EQ("2 EC 00010, t, 0", NextLine());
    EXPECT_EQ("12201 " + std::to_string(SOCKET + 1) + " Request-StateEvents", NextRequest());
    Event('I', 30500, 52);
    Event('V', 10180, 2, 1);            // stored: replayed, not held as well
    Event('V', 601, 1, 0, CONTROLLER);  // for the first controller only
    Answer();
    EXPECT_EQ("1 EV 10180, t, 2", NextLine());
    EXPECT_TRUE(NoLine()) << "the other connection still waits";
    Answer();
    EXPECT_EQ("2 EV 10180, t, 2", NextLine());
    EXPECT_EQ((std::vector<std::string>{"1 EI 30500, t, 52", "2 EI 30500, t, 52", "1 EV 00601, t, 1"}), SentLines());
    EXPECT_TRUE(process->isStartupDone());
    Event('V', 700, 7);
    EXPECT_EQ((std::vector<std::string>{"1 EV 00700, t, 7", "2 EV 00700, t, 7"}), SentLines());
}

TEST_F(EvCuTest, AfterStartUpAConnectionGetsEC10ItsStateEventsAndTheStoredOnesAtOnce)
{
    Event('V', 10210, 99, 2);
    StartupDone();
    ASSERT_TRUE(Open(SOCKET, CONTROLLER));
    EXPECT_EQ("1 EC 00003, t, 0", NextLine());
    EXPECT_EQ("1 EC 00010, t, 0", NextLine());
    EXPECT_EQ("12201 " + std::to_string(SOCKET) + " Request-StateEvents", NextRequest());
    StateEvent(SOCKET, 136);
    StateEvent(SOCKET + 1, 137);  // no unit for that socket: dropped
    Answer();
    EXPECT_EQ("1 ES 00136, t, 0", NextLine());
    EXPECT_EQ("1 EV 10210, t, 99", NextLine());
    StartupDone();  // a second EC10 changes nothing and is not passed on
    Settle();
    EXPECT_TRUE(NoLine());
    EXPECT_TRUE(NoRequest());
}

TEST_F(EvCuTest, AnAnswerForAClosedSocketStillEndsTheHandshakeAndALateConnectionGetsEC10)
{
    ASSERT_TRUE(Open(SOCKET, CONTROLLER));
    EXPECT_EQ("1 EC 00003, t, 0", NextLine());
    EXPECT_EQ("12200 0 Request-EC10", NextRequest());
    StartupDone();
    EXPECT_EQ("1 EC 00010, t, 0", NextLine());
    EXPECT_EQ("12201 " + std::to_string(SOCKET) + " Request-StateEvents", NextRequest());
    Disconnect(process->GetPid(), SOCKET);
    ASSERT_TRUE(Open(SOCKET + 1, CONTROLLER));
    EXPECT_EQ("2 EC 00003, t, 0", NextLine());
    EXPECT_EQ("12200 0 Request-EC10", NextRequest());
    Answer();  // the request of the closed socket
    EXPECT_EQ("2 EC 00010, t, 0", NextLine());
    EXPECT_EQ("12201 " + std::to_string(SOCKET + 1) + " Request-StateEvents", NextRequest());
    Event('V', 700, 7);
    EXPECT_EQ("2 EV 00700, t, 7", NextLine());
    EXPECT_TRUE(process->isStartupDone());
}

TEST_F(EvCuTest, ControllerIdAndExcludeSelectTheConnections)
{
    StartupDone();
    ASSERT_TRUE(Open(0x00030001, 3));
    ASSERT_TRUE(Open(0x00050002, 5));
    for (int i = 0; i < 4; ++i)
        (void)NextLine();  // EC 3 and EC 10 of each
    struct Case
    {
        int32_t target;
        bool exclude;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0, false, {"1 EV 00001, t, 0", "2 EV 00001, t, 0"}},
        {5, false, {"2 EV 00001, t, 0"}},
        {5, true, {"1 EV 00001, t, 0"}},
        {0, true, {}},
        {9, false, {}},
    };
    for (const Case& each : cases)
    {
        Event('V', 1, 0, 0, each.target, each.exclude);
        EXPECT_EQ(each.lines, SentLines()) << "target " << each.target << (each.exclude ? " excluded" : "");
    }
}

// Each store mode with each kind of filter: who gets the event at once, and who gets the kept copy when
// it connects later. A kept copy reaches the same controllers as the event did.
TEST_F(EvCuTest, StoreModesKeepEventsForTheControllersTheirFiltersSelect)
{
    StartupDone();
    for (const auto& [socket, controller] : {std::pair{0x00030001u, 3}, std::pair{0x00050002u, 5}})
    {
        ASSERT_TRUE(Open(socket, controller));
        (void)NextLine();  // EC 3
        (void)NextLine();  // EC 10
        (void)NextRequest();
        Answer();
    }
    ASSERT_TRUE(SentLines().empty());
    struct Case
    {
        int32_t mode;
        int32_t target;
        bool exclude;
        // The sockets (1: controller 3, 2: controller 5) that get it at once, and those of the later
        // connections (3: controller 3, 4: controller 5) that get its kept copy.
        std::vector<int> now;
        std::vector<int> later;
    };
    const Case cases[] = {
        {0, 0, false, {1, 2}, {}},    {1, 0, false, {1, 2}, {3, 4}}, {1, 5, false, {2}, {4}},
        {1, 5, true, {1}, {3}},       {2, 3, false, {1}, {3}},       {2, 0, true, {}, {}},
        {2, 3, true, {2}, {4}},       {3, 0, false, {}, {}},         {3, 5, true, {}, {}},
    };
    auto line = [](int socket, int32_t number) {
        return std::to_string(socket) + " EV " + std::string(number < 1000 ? "00" : "0") + std::to_string(number) + ", t, 0";
    };
    std::vector<std::string> laterLines;
    for (size_t place = 0; place < std::size(cases); ++place)
    {
        const Case& each = cases[place];
        const auto number = static_cast<int32_t>(101 + place);
        Event('V', number, 0, each.mode, each.target, each.exclude);
        std::vector<std::string> now;
        for (int socket : each.now)
            now.push_back(line(socket, number));
        EXPECT_EQ(now, SentLines()) << "mode " << each.mode << " target " << each.target << (each.exclude ? " excluded" : "");
    }
    for (const auto& [socket, controller] : {std::pair{0x00030003u, 3}, std::pair{0x00050004u, 5}})
    {
        ASSERT_TRUE(Open(socket, controller));
        (void)NextLine();  // EC 3
        (void)NextLine();  // EC 10
        (void)NextRequest();
        Answer();
        std::vector<std::string> replayed;
        for (size_t place = 0; place < std::size(cases); ++place)
        {
            const std::vector<int>& later = cases[place].later;
            const int unit = static_cast<int>(socket & 0xFF);
            if (std::find(later.begin(), later.end(), unit) != later.end())
                replayed.push_back(line(unit, static_cast<int32_t>(101 + place)));
        }
        EXPECT_EQ(replayed, SentLines()) << "controller " << controller;
    }
}

TEST_F(EvCuTest, BeyondTheWindowFortyFramesWaitThenEventsLostAndNothingBlocks)
{
    StartupDone();
    ASSERT_TRUE(Open(SOCKET, CONTROLLER));
    ASSERT_EQ("1 EC 00003, t, 0", NextLine());
    ASSERT_EQ("1 EC 00010, t, 0", NextLine());
    // 253 more frames fill the window of 255 (number 10 is start-up done, never a line).
    for (int32_t number = 11; number <= 263; ++number)
        Event('V', number, 0);
    EXPECT_EQ(253u, SentLines().size());
    // The next 40 wait, the 41st is lost and closes the backlog with EV 67; so is the one after it.
    for (int32_t number = 1001; number <= 1042; ++number)
        Event('V', number, 0);
    EXPECT_TRUE(SentLines().empty());
    // Each confirmation sends the oldest waiting frame; the first one leaves 40 waiting.
    ConfirmSent(1);
    EXPECT_EQ(std::vector<std::string>{"1 EV 01001, t, 0"}, SentLines());
    Event('V', 2000, 0);  // still lost: the backlog is 40
    ConfirmSent(1);
    EXPECT_EQ(std::vector<std::string>{"1 EV 01002, t, 0"}, SentLines());
    Event('V', 2001, 0);  // 39 waiting: kept again
    ConfirmSent(38);
    std::vector<std::string> lines = SentLines();
    ASSERT_EQ(38u, lines.size());
    EXPECT_EQ("1 EV 01040, t, 0", lines.back());
    ConfirmSent(2);
    EXPECT_EQ((std::vector<std::string>{"1 EV 00067, t, 0", "1 EV 02001, t, 0"}), SentLines());
    // Back to normal: the window is full again (255 unconfirmed), so the next one waits.
    Event('V', 3000, 0);
    EXPECT_TRUE(SentLines().empty());
    ConfirmSent(1);
    EXPECT_EQ(std::vector<std::string>{"1 EV 03000, t, 0"}, SentLines());
    ConfirmSent(255);
    Event('V', 3001, 0);
    EXPECT_EQ(std::vector<std::string>{"1 EV 03001, t, 0"}, SentLines());
}

TEST_F(EvCuTest, AStoredEventIsReplacedOrRemovedByTypeAndNumber)
{
    struct Case
    {
        int32_t mode;
        int32_t parameter;
        char type;
    };
    const Case events[] = {
        {1, 1, 'V'}, {1, 2, 'V'}, {2, 3, 'F'}, {2, 4, 'F'}, {1, 5, 'S'}, {3, 0, 'S'}, {0, 6, 'V'},
    };
    for (const Case& each : events)
        Event(each.type, 42, each.parameter, each.mode);
    StartupDone();
    ASSERT_TRUE(Open(SOCKET, CONTROLLER));
    ASSERT_EQ("1 EC 00003, t, 0", NextLine());
    ASSERT_EQ("1 EC 00010, t, 0", NextLine());
    (void)NextRequest();
    Answer();
    EXPECT_EQ((std::vector<std::string>{"1 EV 00042, t, 1", "1 EV 00042, t, 2", "1 EF 00042, t, 4"}), SentLines());
    Event('V', 42, 0, 3);  // removes both and is not reported
    EXPECT_TRUE(SentLines().empty());
    ASSERT_TRUE(Open(SOCKET + 1, CONTROLLER));
    ASSERT_EQ("2 EC 00003, t, 0", NextLine());
    ASSERT_EQ("2 EC 00010, t, 0", NextLine());
    (void)NextRequest();
    Answer();
    EXPECT_EQ(std::vector<std::string>{"2 EF 00042, t, 4"}, SentLines());
}

TEST_F(EvCuTest, ErrorsAnswerTheLastThreeNewestFirstWithTheStampsOfTheirLines)
{
    EXPECT_EQ("RA 0 ~ERR \"no error\"", Ask("~ERR?"));
    StartupDone();
    ASSERT_TRUE(Open(SOCKET, CONTROLLER));
    ASSERT_EQ("1 EC 00003, t, 0", NextLine());
    ASSERT_EQ("1 EC 00010, t, 0", NextLine());
    Event('E', 62, 0);
    Event('E', 1, 0);
    Event('E', 23000, -5);
    Event('E', 1, 3);
    Settle();
    std::vector<std::string> stamps;
    for (int i = 0; i < 4; ++i)
    {
        SignalHandle<TavokSig> frame = NextUnit();
        ASSERT_NE(nullptr, frame);
        const std::string line = frame->dataAsString();
        stamps.push_back(line.substr(10, line.find(',', 10) - 10));
    }
    EXPECT_EQ("RA 0 ~ERR \"[" + stamps[3] + "] EE 00001 ??? (3)\",\"[" + stamps[2] + "] EE 23000 SSV_NOT_PRESENT (-5)\",\"[" +
                  stamps[1] + "] EE 00001 ???\"",
              Ask("~ERR?"));
    EXPECT_EQ((std::vector<std::string>{"62,0", "1,0", "23000,-5", "1,3"}), diag.entries("ERR"));
}

TEST_F(EvCuTest, TheBuffersTakeTheirTypesAndAnErrorPeriodEndsOnceInERR2)
{
    Event('V', 107, 0);  // no error period open: nothing in ERR2
    Event('S', 102, 0);
    Event('V', 107, 0);
    Event('V', 107, 0);
    Event('F', 5, 1);
    Event('S', 7, 2, 3);  // removal only: not recorded
    Event('E', 9, 4);
    Settle();
    EXPECT_EQ((std::vector<std::string>{"102,0"}), diag.entries("STT"));
    EXPECT_EQ((std::vector<std::string>{"107,0", "107,0", "107,0"}), diag.entries("NFO"));
    EXPECT_EQ((std::vector<std::string>{"5,1"}), diag.entries("LMT"));
    const std::vector<std::string> err2 = diag.entries("ERR2");
    ASSERT_EQ(3u, err2.size());
    EXPECT_EQ("Time,Error,Parameter,Ticks", err2[0]);
    EXPECT_EQ(0u, err2[1].rfind("0,0,", 0)) << err2[1];
    EXPECT_EQ(0u, err2[2].rfind("9,4,", 0)) << err2[2];
}

TEST_F(EvCuTest, AConnectionNeedsALineBufferAndTenPerController)
{
    EXPECT_FALSE(Allocate(process->GetPid(), "EV", SOCKET, CONTROLLER, 33, 0));
    for (uint32_t place = 0; place < 10; ++place)
        EXPECT_TRUE(Allocate(process->GetPid(), "EV", SOCKET + place, CONTROLLER, 34, 0));
    EXPECT_FALSE(Allocate(process->GetPid(), "EV", SOCKET + 10, CONTROLLER, 34, 0));
    EXPECT_TRUE(Allocate(process->GetPid(), "EV", SOCKET + 11, CONTROLLER + 1, 34, 0));
}

TEST_F(EvCuTest, AnotherTokenIsRefusedWith503)
{
    auto* command = new TotabSignal(4711);
    OSUtil::Send(command, process->GetPid());
    SignalHandle<TotabSignal> answer = ReceiveSignal<TotabSignal>(HANG_BOUND_MS);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(503, answer->getReplyCode());
    EXPECT_EQ(0, answer->getAck());
}
}  // namespace

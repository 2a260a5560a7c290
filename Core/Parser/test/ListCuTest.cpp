/*
 * Checks how listings are packed into messages for list sockets, and how a LIST instruction gets
 * from the Parser to the producers and back. The first group calls a ListCu directly on the test's
 * thread and reads what it sends from that thread's own queue. The second runs Parser, list
 * process and a producer in a block: an instruction is accepted with its number of jobs, the
 * producer fills in the lists, and the result goes to the sockets of the asking controller.
 * Sockets have to be connected before the instruction is sent.
 */
#include "CuTestSupport.h"
#include "EventSignal.h"
#include "InstructionSignal.h"
#include "ListCu.h"
#include "ListCuProcess.h"
#include "ListSignal.h"
#include "Parser.h"
#include "RegisterListing.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Goes by the length of the unit and needs no terminating zero.
std::string textOf(const TavokSig& unit)
{
    return std::string(reinterpret_cast<const char*>(unit.getData()), unit.getLength());
}

// A list of job answers as producers leave them: each job's lines, then the empty line that ends it.
ListSignal* listOf(const std::vector<std::vector<std::string>>& jobs)
{
    // The caller owns the result. Two jobs {"T", "a", "b"} and {"U"} become the lines T, a, b,
    // empty, U, empty, so the first line after an empty one is the title of the next job.
    auto* signal = new ListSignal();
    for (const auto& job : jobs)
    {
        for (const std::string& line : job)
            signal->addLine(line);
        signal->addLine("");
    }
    return signal;
}

// A unit of the test's own thread: as the thread plays "Tavok", the unit's messages come to its queue.
class ListCuMessageTest : public CuUnitTest
{
protected:
    std::vector<std::string> Messages(const std::vector<std::vector<std::string>>& jobs, uint16_t outSize)
    {
        ListCu unit(7, 0x00050001, TAVOK_PID, outSize, 0, ListCuProcess::MAX_OUTSTANDING);
        SignalHandle<ListSignal> list(listOf(jobs));
        unit.sendList(*list);
        std::vector<std::string> messages;
        // Needs no waiting, because sendList has sent its messages from this very thread before it
        // returns. Nothing is confirmed here, so a case has to stay within the 255 outstanding
        // messages, or the rest would remain queued in the unit.
        while (SignalHandle<TavokSig> sent = NextUnit(OSUtil::RECEIVE_NO_WAIT))
        {
            EXPECT_EQ(sent->getSid(), 0x00050001u);
            EXPECT_LE(sent->getLength(), outSize);
            messages.push_back(textOf(*sent));
        }
        return messages;
    }
};
}  // namespace

// The third character of a message is its mark: a blank when more of the same job follows, 'E' at
// the end of a job with another one behind it, 'X' on the last message of the list. The four
// digits count from 1 within each job, and a job of its title only has 0000. Title and time stamp
// make up the first line, here with the time 0; each following line ends with a semicolon.
TEST_F(ListCuMessageTest, AnswersArePackedIntoMessagesWithTitleMarkAndSequence)
{
    const std::string ten(10, 'a');
    struct Case
    {
        const char* what;
        std::vector<std::vector<std::string>> jobs;
        uint16_t outSize;
        std::vector<std::string> messages;
    };
    // A message uses at most one byte less than the buffer. Head and title take 13 bytes, two
    // lines of ten characters 22 with their semicolons, the final line end 1: these 36 bytes fit
    // into 37, but a buffer of 36 splits them. An overlong line is cut by the same count and
    // marked with dots: in a buffer of 40, 13 + 21 + 3 + 1 + 1 = 39.
    const Case cases[] = {
        {"a last job that fits", {{"T", "a", "b"}}, 512, {"LIX0001 T, 0\na;b;\n"}},
        {"a job followed by one of its title only", {{"T", "a", "b"}, {"U"}}, 512, {"LIE0001 T, 0\na;b;\n", "LIX0000 U, 0\n\n"}},
        {"a job in three messages", {{"T", ten, ten, ten, ten, ten}}, 40,
         {"LI 0001 T, 0\n" + ten + ";" + ten + ";\n", "LI 0002 T, 0\n" + ten + ";" + ten + ";\n",
          "LIX0003 T, 0\n" + ten + ";\n"}},
        {"a line longer than a message", {{"T", std::string(100, 'l'), "b"}}, 40,
         {"LI 0001 T, 0\n" + std::string(21, 'l') + "...;\n", "LIX0002 T, 0\nb;\n"}},
        {"a last line longer than a message", {{"T", std::string(100, 'l')}}, 40,
         {"LIX0001 T, 0\n" + std::string(21, 'l') + "...;\n"}},
        {"lines that fill the message exactly", {{"T", ten, ten}, {"U"}}, 37,
         {"LIE0001 T, 0\n" + ten + ";" + ten + ";\n", "LIX0000 U, 0\n\n"}},
        {"one byte less", {{"T", ten, ten}}, 36, {"LI 0001 T, 0\n" + ten + ";\n", "LIX0002 T, 0\n" + ten + ";\n"}},
        {"nothing", {}, 512, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Messages(c.jobs, c.outSize), c.messages);
    }
}

// The title gives way, not the line: head and ending are compared exactly and take 12 bytes, which
// leaves at most 28 of the 40 for title and time.
TEST_F(ListCuMessageTest, ATitleLongerThanAMessageIsCutToFit)
{
    const std::vector<std::string> messages = Messages({{std::string(100, 'T'), "a"}}, 40);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, 8), "LIX0001 ");
    EXPECT_EQ(messages[0].substr(messages[0].size() - 4), "\na;\n");
    EXPECT_LE(messages[0].size(), 40u);
}

TEST_F(ListCuMessageTest, UnitsBeyondTheOutstandingLimitWaitForConfirmations)
{
    ListCu unit(7, 0x00050001, TAVOK_PID, 512, 0, ListCuProcess::MAX_OUTSTANDING);
    for (int n = 0; n < 257; ++n)
    {
        auto* sent = new TavokSig();
        // The error field serves as a serial number, by which the order of sending is checked.
        sent->setErr(n);
        unit.sendOrQueue(sent);
    }
    // Of the 257 units 255 go out at once and two wait in the unit.
    EXPECT_EQ(unit.getOutstanding(), 255u);
    EXPECT_EQ(unit.getPendingCount(), 2u);
    std::vector<SignalHandle<TavokSig>> inFlight;
    while (SignalHandle<TavokSig> sent = NextUnit(OSUtil::RECEIVE_NO_WAIT))
        inFlight.push_back(std::move(sent));
    ASSERT_EQ(inFlight.size(), 255u);
    EXPECT_EQ(inFlight.back()->getErr(), 254);

    // Handing back the first unit counts as its confirmation, and release passes its ownership on.
    // The count drops by one and the unit that waited longest follows at once, so it is 255 again,
    // with one left waiting.
    unit.handle(inFlight.front().release());
    SignalHandle<TavokSig> next = NextUnit(OSUtil::RECEIVE_NO_WAIT);
    ASSERT_NE(next, nullptr) << "the confirmation sends the 256th unit";
    EXPECT_EQ(next->getErr(), 255);
    EXPECT_EQ(unit.getOutstanding(), 255u);
    EXPECT_EQ(unit.getPendingCount(), 1u);
    unit.onClose();
    EXPECT_EQ(unit.getPendingCount(), 0u) << "closing drops the units that wait";
}

namespace
{
// A producer of listings: answers every job with the title "<keyword or id> <arguments>" and one line.
class ListProducer
{
public:
    // The process runs its loop in the given block and serves one request at a time, without end.
    explicit ListProducer(int32_t block)
        : process(
              "ListTestProducer",
              [] {
                  for (;;)
                  {
                      SignalHandle<ListSignal> list = ReceiveSignal<ListSignal>(OSUtil::RECEIVE_WAIT_FOREVER);
                      // A built-in listing has no keyword and is named by its number: listing 1
                      // without arguments gives "1 ", with the blank kept. A declared one gives
                      // its keyword, such as "ZONE: 3".
                      const std::string title =
                          (list->getKeyword().empty() ? std::to_string(list->getListingId()) : list->getKeyword()) +
                          " " + list->getArguments();
                      list->addLine(title);
                      list->addLine("line of " + title);
                      // Released first, since the signal goes back to its requester and the handle
                      // must not free it.
                      list.release()->returnToRequester();
                  }
              },
              block)
    {
    }
    int32_t Pid() const { return process.Pid(); }

private:
    FunctionProcess process;
};

class ListCuProcessTest : public CuUnitTest
{
protected:
    // methodDataHere: the test's thread plays the method-data service too.
    explicit ListCuProcessTest(bool methodDataHere = false) : producer(std::make_unique<ListProducer>(block))
    {
        // With this pid, what the list process sends to that service arrives in the test's own
        // queue.
        if (methodDataHere)
            initSignal->setPid("MethodDataHandler", TAVOK_PID);
        // One producer stands behind all three services, and the pids must be entered before
        // StartBlock creates the processes.
        initSignal->setPid("ParameterHandler", producer->Pid());
        initSignal->setPid("Cosy", producer->Pid());
        initSignal->setPid("RawDataManagerProcess", producer->Pid());
        StartBlock(
            [&] {
                parser = std::make_unique<Parser>();
                listProcess = std::make_unique<ListCuProcess>();
                parser->Start();
                listProcess->Start();
            },
            3);
    }
    // The processes go in the reverse order of their creation, and before the destructor of the
    // base class runs.
    ~ListCuProcessTest() override
    {
        listProcess.reset();
        parser.reset();
        producer.reset();
    }

    // The answer of the instruction from the controller: accepted flag and reply code.
    std::pair<int32_t, int32_t> Ask(const std::string& line, int32_t controllerId)
    {
        // The accepted flag decides how to read the code: with 1 it is the number of jobs, with 0
        // the reason for the refusal. A missing answer yields -1 twice, which matches no
        // expectation.
        auto* instruction = new InstructionSignal(line);
        instruction->setCuId(controllerId);
        OSUtil::Send(instruction, parser->GetPid());
        SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(HANG_BOUND_MS);
        if (answer == nullptr)
            return {-1, -1};
        return {answer->isAccepted(), answer->getReplyCode()};
    }
    // The next units until count have come, by socket; the messages without their time stamps.
    std::map<uint32_t, std::vector<std::string>> Units(size_t count)
    {
        // Grouped by socket, because only the order within one socket is compared, not how the
        // sockets alternate. If a unit does not come, the result is shorter and the comparison
        // fails.
        std::map<uint32_t, std::vector<std::string>> bySocket;
        for (size_t n = 0; n < count; ++n)
        {
            SignalHandle<TavokSig> unit = NextUnit();
            if (unit == nullptr)
                break;
            std::string text = textOf(*unit);
            const size_t comma = text.find(", ");
            const size_t lineEnd = text.find('\n');
            // Removes what stands between the first ", " and the end of the line: "LIX0001 1 ,
            // <time>\n" becomes "LIX0001 1 , \n". This relies on a title that holds no ", "
            // itself.
            if (comma != std::string::npos && lineEnd != std::string::npos)
                text.erase(comma + 2, lineEnd - comma - 2);
            bySocket[unit->getSid()].push_back(text);
        }
        return bySocket;
    }

    std::unique_ptr<ListProducer> producer;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<ListCuProcess> listProcess;
};
}  // namespace

// Controller 7 has connected no list socket, so there is nowhere to deliver to and the instruction
// is not accepted.
TEST_F(ListCuProcessTest, ListWithoutAnOpenListUnitIsRefused)
{
    EXPECT_EQ(Ask("LIST 'HOME'", 7), std::make_pair(0, ListCuProcess::REPLY_NOT_OPEN));
}

TEST_F(ListCuProcessTest, ListIsDeliveredOnEveryListSocketOfTheController)
{
    ASSERT_TRUE(Connect(listProcess->GetPid(), "LI", 0x00010001, 7, 512, 0));
    ASSERT_TRUE(Connect(listProcess->GetPid(), "LI", 0x00020001, 7, 512, 0));
    ASSERT_TRUE(Connect(listProcess->GetPid(), "LI", 0x00030001, 8, 512, 0));
    EXPECT_EQ(Ask("LIST 'HOME,TT'", 7), std::make_pair(1, 2)) << "accepted, with the number of jobs";
    const std::vector<std::string> expected = {"LIE0001 1 , \nline of 1 ;\n", "LIX0001 2 , \nline of 2 ;\n"};
    // Two jobs on two sockets make four units. Both sockets get the same text, with 'E' after the
    // first job and 'X' after the second.
    const std::map<uint32_t, std::vector<std::string>> units = Units(4);
    EXPECT_EQ(units, (std::map<uint32_t, std::vector<std::string>>{{0x00010001, expected}, {0x00020001, expected}}));

    // The other controller's socket got nothing: its own list is the first unit it sees.
    EXPECT_EQ(Ask("LIST 'SYS'", 8), std::make_pair(1, 1));
    EXPECT_EQ(Units(1), (std::map<uint32_t, std::vector<std::string>>{{0x00030001, {"LIX0001 3 , \nline of 3 ;\n"}}}));
}

// A buffer of 40 is the smallest that is granted; 39 is refused, and the refusal leaves the socket
// free for the next attempt. Neither name in the LIST selects a job, so the answer is a refusal
// although a list socket is open.
TEST_F(ListCuProcessTest, ListThatSelectsNothingIsRefusedAndSmallBuffersAreNotGranted)
{
    EXPECT_FALSE(Allocate(listProcess->GetPid(), "LI", 0x00010001, 7, 39, 0));
    ASSERT_TRUE(Connect(listProcess->GetPid(), "LI", 0x00010001, 7, 40, 0));
    EXPECT_EQ(Ask("LIST 'NOTHING RAWD:sig'", 7), std::make_pair(0, ListCuProcess::REPLY_NO_JOB));
}

TEST_F(ListCuProcessTest, DeclaredListingsOfTheBlockAreServed)
{
    const int32_t producerPid = producer->Pid();
    // Registered inside the block, which is where the list process runs. The keyword is found
    // regardless of case: "zone:" is declared, "Zone:3" is asked for, and the producer receives
    // "ZONE:" with the argument "3".
    InBlock([&] { RegisterListing(producerPid, "zone:", true); });
    ASSERT_TRUE(Connect(listProcess->GetPid(), "LI", 0x00010001, 7, 512, 0));
    EXPECT_EQ(Ask("LIST 'Zone:3'", 7), std::make_pair(1, 1));
    EXPECT_EQ(Units(1), (std::map<uint32_t, std::vector<std::string>>{{0x00010001, {"LIX0001 ZONE: 3, \nline of ZONE: 3;\n"}}}));
    EXPECT_TRUE(panics.Texts().empty());
}

namespace
{
class ListCuEventTest : public ListCuProcessTest
{
protected:
    // The choice has to be made through the constructor, as the pids are read into the block when
    // the base class starts it.
    ListCuEventTest() : ListCuProcessTest(true) {}
};
}  // namespace

// The test's thread is sender and receiver here: the list process passes the event on to the pid
// entered for the service, with event number and parameter unchanged.
TEST_F(ListCuEventTest, EventsGoOnToTheMethodDataService)
{
    OSUtil::Send(new EventSignal(1, 42, 7, 0, false), listProcess->GetPid());
    SignalHandle<EventSignal> event = ReceiveSignal<EventSignal>(HANG_BOUND_MS);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getEventId(), 42);
    EXPECT_EQ(event->getParameter(), 7);
}

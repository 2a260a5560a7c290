/*
 * Drives a tag handler through ValveTagBlock with ticks, timer expiries, tag events and commands,
 * then checks what comes out. The outputs are the handler's status, the number and content of its
 * tag signals, its command answers, and the errors and triggers it raises. Tests that start with a
 * tick let the handler read the tag image, while the table test feeds it tag events directly. The
 * signal count is cumulative within a block, so a step that must send nothing is proved by an
 * unchanged count.
 */
#include "ValveTagBlock.h"

#include "TagEventSig.h"
#include "TraceTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;

// Tokens of index 0.
constexpr int32_t TEMP = 15300;
// Another index adds 100 times its number to these tokens: the dump of index 2 is 15308 + 200 =
// 15508.
constexpr int32_t ID = 15302;
constexpr int32_t PRPS = 15303;
constexpr int32_t PRES = 15304;
constexpr int32_t MXSW = 15305;
// Query and setting are separate tokens: the query returns the byte as its one output, the setting
// takes the new byte as a parameter.
constexpr int32_t MNTC_QUERY = 15306;
constexpr int32_t MNTC = 15307;
constexpr int32_t DUMP = 15308;
constexpr int32_t VDRV = 15309;

// The error events among the events.
Texts Errors(const Texts& events)
{
    Texts errors;
    // Searching backwards from position 0 can match at the first character only, so this is a
    // prefix test.
    for (const std::string& event : events)
        if (event.rfind("E", 0) == 0)
            errors.push_back(event);
    return errors;
}

// A return of 1 means the block took the token. A mismatch is recorded with the token but does not
// stop the test, so the caller still compares whatever results came.
Texts Ask(ValveTagBlock& block, int32_t token, int outputs, bool texts = false)
{
    Texts results;
    EXPECT_EQ(1, block.Command(token, {}, outputs, &results, texts)) << token;
    return results;
}
}  // namespace

// One block serves the whole test, so each step builds on the status and the signals left by the
// steps before it.
TEST(ValveTagHandlerTest, TheDefaultTagIsReadOnceAndDescribesASixPositionValve)
{
    TraceServerFixture server;
    ValveTagBlock block(0, false);
    TraceBlockOutput output(block.core.id(), "ValveTagTraceBlock");
    // The trace is switched on before the first tick, because the line about the valid tag is
    // expected from the read that the tick starts.
    output.Run([] {
        TraceServer::ExecuteCommand("set ValveTagHandler stream");
        TraceServer::ExecuteCommand("set ValveTagHandler level 1");
    });
    block.Tick();
    // The wait must succeed before TagAt(0) is used, hence the assertion that ends the test.
    ASSERT_TRUE(block.WaitForTags(1));
    const std::string valid = "ValveTagHandler[0] : Valid tag, mRFStatus = PRESENT";
    // The trace line need not be there when the signal is, so the output is polled; only the end
    // of a line is compared, which leaves room for a prefix.
    EXPECT_TRUE(WaitUntil([&] {
        const Texts lines = output.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.ends_with(valid); });
    }));
    ValveTagSignal& tag = block.TagAt(0);
    EXPECT_TRUE(tag.isValid());
    std::string part;
    uint8_t ports = 0, positions = 0, exA = 0, exB = 0;
    int16_t offset = 0, step = 0, pressure = 0;
    tag.getValveData(part, ports, positions, offset, step, pressure);
    tag.getExBytes(exA, exB);
    EXPECT_EQ("4710-4120", part);
    // Offset and step are tenths of a degree: six positions of 600 make 3600, one full revolution,
    // and the first lies at -30 degrees.
    EXPECT_EQ(std::vector<int>({7, 6, -300, 600, 345, 100, 0}),
              std::vector<int>({ports, positions, offset, step, pressure, exA, exB}));
    // An empty map is valid: ActiveSplitterEncoder then gives positions 1 to 6 the indexes 0 to 5.
    EXPECT_TRUE(tag.positionMap().empty());
    EXPECT_EQ(ValveTagHandler::PRESENT, block.handler->status());

    EXPECT_EQ(Texts({"30000"}), Ask(block, MXSW, 1));
    EXPECT_EQ(Texts({"7", "6"}), Ask(block, PRPS, 2));
    EXPECT_EQ(Texts({"345"}), Ask(block, PRES, 1));
    EXPECT_EQ(Texts({"0"}), Ask(block, TEMP, 1));
    EXPECT_EQ(Texts({"17"}), Ask(block, MNTC_QUERY, 1));
    EXPECT_EQ(Texts({"4710-4120", "DE00000001"}), Ask(block, ID, 2, true));
    // Without a second number the dump begins with the part number; an empty text is shown as four
    // dashes.
    EXPECT_EQ(Texts({"4710-4120,DE00000001,----,7,6,345,30000,17"}), Ask(block, DUMP, 1, true));
    EXPECT_EQ(Texts({"----"}), Ask(block, VDRV, 1, true));
    EXPECT_EQ(0, block.Command(15310, {}, 0)) << "an unknown token is not acknowledged";

    // The maintenance byte goes to the tag; the start-up timer after the read changes nothing.
    EXPECT_EQ(1, block.Command(MNTC, {5}, 0));
    // The answer is now 5 instead of the 17 read from the tag at the start.
    EXPECT_EQ(Texts({"5"}), Ask(block, MNTC_QUERY, 1));
    block.Expire();
    // The handler gets time to finish before the count is taken; otherwise a surplus signal could
    // arrive after the check.
    block.Settle();
    EXPECT_EQ(1u, block.TagCount());
    EXPECT_EQ(ValveTagHandler::PRESENT, block.handler->status());

    // A lost tag and its return leave the status; another read is a second tag.
    for (const int32_t kind : {TagEventSig::EVENT_ERROR, TagEventSig::EVENT_REAPPEARED})
    {
        auto* event = new TagEventSig("Valve");
        event->setEvent(kind);
        block.Send(event);
    }
    block.Settle();
    EXPECT_EQ(ValveTagHandler::PRESENT, block.handler->status());
    EXPECT_EQ(1u, block.TagCount());
    // This event is given its kind but no tag content, so the read yields an invalid signal and
    // the status falls from PRESENT to FAILED.
    auto* event = new TagEventSig("Valve");
    event->setEvent(TagEventSig::EVENT_READ);
    block.Send(event);
    ASSERT_TRUE(block.WaitForTags(2));
    EXPECT_FALSE(block.TagAt(1).isValid());
    EXPECT_EQ(ValveTagHandler::FAILED, block.handler->status());
}

namespace
{
// The default image with a VI field of 10 bytes in place of 12.
std::vector<uint8_t> ShortViImage()
{
    std::vector<uint8_t> image = ValveTagHandler::defaultTagImage();
    image.resize(image.size() - 2);
    // With the VI field at the end of the image, its length byte stands just before the 10 bytes
    // that remain, at size - 11. Cutting the data without correcting this byte would leave a field
    // that claims 12 bytes.
    image[image.size() - 11] = 10;
    return image;
}
}  // namespace

// A tag without a usable VI field: the tag error of the index with parameter 1 and one invalid signal;
// the start-up timer after it sends nothing more.
TEST(ValveTagHandlerTest, ATagWithAShortViFieldIsInvalidAndRaisesTheTagError)
{
    const std::vector<uint8_t> image = ShortViImage();
    // The error number is the same for both indexes; the trigger, 339 or 342, is what tells them
    // apart.
    for (const auto& [index, trigger] : {std::pair{0, 339}, std::pair{2, 342}})
    {
        ValveTagBlock block(index, false, image);
        block.Tick();
        ASSERT_TRUE(block.WaitForTags(1));
        EXPECT_FALSE(block.TagAt(0).isValid());
        EXPECT_EQ(ValveTagHandler::FAILED, block.handler->status());
        Texts results;
        EXPECT_EQ(1, block.Command(DUMP + 100 * index, {}, 1, &results, true));
        // Ports, positions, pressure and switch count come from VI and stay 0, while the part
        // number, the serial number and the maintenance byte 17 are still filled in.
        EXPECT_EQ(Texts({"4710-4120,DE00000001,----,0,0,0,0,17"}), results) << "the fields after VI are read all the same";
        block.Expire();
        block.Settle();
        EXPECT_EQ(1u, block.TagCount());
        EXPECT_EQ(Texts({"E23073,1"}), Errors(block.TakeEvents())) << "the tag error with parameter 1";
        const std::vector<int32_t> triggers = block.core.takeTriggers();
        EXPECT_NE(triggers.end(), std::find(triggers.begin(), triggers.end(), trigger)) << index;
    }
}

// The status and the signals follow the events in turn; events of another tag are dropped. (The tag
// is never read by the reader here: the handler is sent the events.)
TEST(ValveTagHandlerTest, TheStatusFollowsTheTagEventsAndTheStartUpTimer)
{
    // Negative, so that it cannot be confused with an event kind in the steps.
    constexpr int32_t TIMEOUT = -1;
    const struct
    {
        // In {2, 2, 0} the first 2 gives a signal and the error with parameter 1, the repeated 2
        // adds neither, and the 0 adds a second signal and the error with parameter 0.
        std::vector<int32_t> steps;  // tag event kinds, or TIMEOUT
        int32_t status;
        // Counts the signals of the whole sequence, including the one the timer sends: {TIMEOUT,
        // 0} gives 2.
        size_t signals;
        Texts errors;
    } cases[] = {
        {{TIMEOUT}, ValveTagHandler::NOT_PRESENT, 1, {}},
        {{TIMEOUT, 0}, ValveTagHandler::FAILED, 2, {"E23073,0"}},
        {{TIMEOUT, 2}, ValveTagHandler::FAILED, 2, {"E23073,1"}},
        {{TIMEOUT, 1, 3}, ValveTagHandler::NOT_PRESENT, 1, {}},
        {{2}, ValveTagHandler::FAILED, 1, {"E23073,1"}},
        {{2, 2, 0}, ValveTagHandler::FAILED, 2, {"E23073,1", "E23073,0"}},
        {{3, 1 + 100}, ValveTagHandler::STATUS_NONE, 0, {}},
        {{2, TIMEOUT}, ValveTagHandler::FAILED, 1, {"E23073,1"}},
    };
    for (const auto& c : cases)
    {
        // A fresh block for each case keeps status, signals and errors from carrying over.
        ValveTagBlock block(0, false);
        for (const int32_t step : c.steps)
        {
            if (step == TIMEOUT)
                block.Expire();
            else
            {
                // A kind above 100 is sent for another tag.
                auto* event = new TagEventSig(step > 100 ? "Valve1" : "Valve");
                // The step 101 becomes kind 1, sent under the tag name "Valve1".
                event->setEvent(step % 100);
                block.Send(event);
            }
        }
        const Texts errors = Errors(block.TakeEvents());
        EXPECT_EQ(c.status, block.handler->status()) << ::testing::PrintToString(c.steps);
        // Asserted rather than expected, since the loop below reads exactly this many signals.
        ASSERT_EQ(c.signals, block.TagCount()) << ::testing::PrintToString(c.steps);
        for (size_t i = 0; i < c.signals; ++i)
            EXPECT_FALSE(block.TagAt(i).isValid());
        EXPECT_EQ(c.errors, errors) << ::testing::PrintToString(c.steps);
    }
}

// Fixed data: one valid signal when the start-up timer of 3000 ms ends, no tag work; the maintenance
// byte is acknowledged and written nowhere.
TEST(ValveTagHandlerTest, FixedDataAreAnnouncedAfterTheStartUpWaitWithoutATag)
{
    ValveTagBlock block(1, true);
    EXPECT_EQ(3000u, block.StartUpTimer().timeMs);
    // Ends the wait by hand, so the test does not have to last the 3000 ms.
    block.Expire();
    ASSERT_TRUE(block.WaitForTags(1));
    ValveTagSignal& tag = block.TagAt(0);
    EXPECT_TRUE(tag.isValid());
    std::string part;
    uint8_t ports = 0, positions = 0;
    int16_t offset = 0, step = 0, pressure = 0;
    tag.getValveData(part, ports, positions, offset, step, pressure);
    EXPECT_EQ("4710-5555", part);
    EXPECT_EQ(std::vector<int>({4, 4, 100, 200, 200}), std::vector<int>({ports, positions, offset, step, pressure}));
    EXPECT_EQ(1, block.Command(MNTC + 100, {5}, 0));
    Texts results;
    EXPECT_EQ(1, block.Command(MNTC_QUERY + 100, {}, 1, &results));
    // Still 0 after the 5 was acknowledged, which shows that the byte was not kept.
    EXPECT_EQ(Texts({"0"}), results);
    EXPECT_EQ(0, block.Command(MNTC, {5}, 0)) << "index 1 does not take the tokens of index 0";
    // The status describes a tag that was read; with fixed data there is none, so it stays at its
    // initial value even though a valid signal went out.
    EXPECT_EQ(ValveTagHandler::STATUS_NONE, block.handler->status());
    EXPECT_EQ(1u, block.TagCount());
}

/*
 * Drives a running column tag handler from outside with commands, signals and a list job, and
 * judges it by reply codes, acknowledgements, output texts and the states of its event machines.
 * Each test builds its own block and waits until the tags are read. A command's location is one
 * above the zero-based location used by the block, the signals and the machine names, so block
 * location 1 is queried as 2. The rows of a loop share one handler, so later ones can rest on what
 * earlier ones left behind.
 */
#include "ColumnTagHandlerBlock.h"

#include "ListSignal.h"
#include "RunTimerNotificationSignal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Arg = ColumnTagHandlerBlock::Arg;
using Texts = std::vector<std::string>;

Arg Text(const std::string& text) { return Arg(text); }
}  // namespace

TEST(ColumnTagHandlerTest, QueriesAnswerTheRecordOfTheLocationAndRefuseOtherLocations)
{
    // Locations 4, 6 and 7 get no column, which gives the queries three kinds of location: with a
    // tag, without a tag and not installed.
    ColumnTagHandlerBlock block({0, 1, 2, 3}, {5});
    ASSERT_TRUE(block.WaitForTags({0, 1, 2, 3}));
    struct Case
    {
        int32_t token;
        int32_t location;
        std::string outputs;
        int32_t code;
        int32_t ack;
        Texts values;
    };
    // Location 0 lies below the command range, 9 above the eight locations, and 5 is block
    // location 4, which has no column; all three are refused with 502. Command location 6 is the
    // untagged block location 5, whose code is 32100 + 2 * 5 + 1 = 32111.
    const Case cases[] = {
        {18114, 2, "i", 0, 1, {"100"}},
        {18111, 3, "s", 0, 1, {"3"}},
        {18100, 1, "s", 0, 1, {"C8"}},
        {18115, 1, "f", 0, 1, {"4.6"}},
        {18102, 1, "ff", 0, 1, {"5.0", "8.5"}},
        {18117, 1, "i", 0, 1, {"1200"}},
        {18124, 1, "i", 0, 1, {"1400000000"}},
        {18114, 9, "i", 502, 0, {"0"}},
        {18114, 0, "i", 502, 0, {"0"}},
        {18114, 5, "i", 502, 0, {"0"}},
        // Without a tag: the record of the copy, with the location's not-present code.
        {18114, 6, "i", 32111, 1, {"0"}},
        {18128, 6, "", 32111, 1, {}},
        {18127, 6, "", 32111, 1, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<Arg> inputs = {Arg{c.location}};
        if (c.token == 18127)
            inputs.push_back(Arg{1});
        const ColumnTagHandlerBlock::Reply reply = block.Command(c.token, inputs, c.outputs);
        EXPECT_EQ(c.code, reply.code) << c.token << " " << c.location;
        EXPECT_EQ(c.ack, reply.ack) << c.token << " " << c.location;
        // A refused query is judged by its code and acknowledgement alone.
        if (c.code != 502)
        {
            EXPECT_EQ(c.values, reply.outputs) << c.token;
        }
    }
    const ColumnTagHandlerBlock::Reply unknown = block.Command(18130, {Arg{1}}, "");
    EXPECT_EQ(503, unknown.code);
    EXPECT_EQ(0, unknown.ack);
    // 1 stands for a tag that is present, 0 for a column without one and -1 for a location without
    // a column.
    EXPECT_EQ(Texts({"1", "1", "1", "1", "-1", "0", "-1", "-1"}), block.Command(18107, {}, "iiiiiiii").outputs);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ((i < 4 ? "ColumnTagPresent" : i == 5 ? "ColumnTagNotPresent" : "ColumnNotInstalled") + std::to_string(i),
                  block.StateOf("ColumnTagPresentSTM" + std::to_string(i)));
}

TEST(ColumnTagHandlerTest, DataChangesAreCheckedAndAnswerTheFailingKey)
{
    ColumnTagHandlerBlock block({0});
    ASSERT_TRUE(block.WaitForTags({0}));
    struct Case
    {
        std::string json;
        int32_t code;
        std::string key;
    };
    // The refused changes come first, so the last row alone may alter the record queried
    // afterwards. The pH range is refused because 8.0 exceeds 7.0.
    for (const Case& c : {Case{R"({"MPH":[8.0,7.0]})", 502, "MPH"}, Case{R"({"DIA":-1})", 502, "DIA"},
                          Case{R"({"DESC":"a;b"})", 614, "DESC"}, Case{"no json", 501, ""},
                          Case{R"({"PROD":"4711","LEN":250})", 0, ""}})
    {
        const ColumnTagHandlerBlock::Reply reply = block.Command(18119, {Arg{1}, Text(c.json)}, "s");
        EXPECT_EQ(c.code, reply.code) << c.json;
        // Codes from 650 up still count as acknowledged, as 32111 does in the query test.
        EXPECT_EQ(c.code == 0 || c.code >= 650 ? 1 : 0, reply.ack) << c.json;
        EXPECT_EQ(Texts({c.key}), reply.outputs) << c.json;
    }
    EXPECT_EQ(Texts({"4711"}), block.Command(18112, {Arg{1}}, "s").outputs);
    EXPECT_EQ(Texts({"250"}), block.Command(18114, {Arg{1}}, "i").outputs);
    const ColumnTagHandlerBlock::Reply text = block.Command(18120, {Arg{1}}, "s");
    ASSERT_EQ(1u, text.outputs.size());
    EXPECT_EQ(0u, text.outputs[0].find(R"({"TAG":1,"DESC":"C8")")) << text.outputs[0];
}

TEST(ColumnTagHandlerTest, TheRequiredTypeIsValidOnlyForTheActiveColumnWithThatProduct)
{
    ColumnTagHandlerBlock block({0, 1});
    ASSERT_TRUE(block.WaitForTags({0, 1}));
    ASSERT_EQ(0, block.Command(18119, {Arg{2}, Text(R"({"PROD":"4711"})")}, "s").code);
    (void)block.TakeEvents();
    struct Case
    {
        int32_t kind;
        uint8_t location;
        std::string type;
        int32_t valid;
    };
    // Product 4711 is at location 1, so making location 0 or the empty location 5 active
    // invalidates the type; kind 1 for location 0 ends a validity that the row before had reached.
    for (const Case& c : {Case{0, 1, "", 0}, Case{0, 1, "4711", 1}, Case{0, 0, "4711", 0}, Case{0, 1, "4711", 1},
                          Case{1, 0, "4711", 0}, Case{0, 5, "4711", 0}})
    {
        block.Send(new ColumnTagSignal(c.kind, c.location));
        EXPECT_EQ(0, block.Command(18104, {Text(c.type)}, "").code);
        EXPECT_EQ(c.valid == 1 ? "ColumnTypeValid" : "ColumnTypeInvalid", block.StateOf("ColumnTypeValidSTM"))
            << c.kind << " " << int(c.location) << " " << c.type;
        // Not ready exactly while a type is required and not valid.
        EXPECT_EQ(!c.type.empty() && c.valid == 0 ? "ColumnTypeNotReady" : "ColumnTypeReady",
                  block.StateOf("ColumnTypeNotReadySTM"))
            << c.kind << " " << int(c.location) << " " << c.type;
    }
}

TEST(ColumnTagHandlerTest, TheActiveColumnCountsRunStartsAndEveryColumnIsListed)
{
    ColumnTagHandlerBlock block({0, 1});
    ASSERT_TRUE(block.WaitForTags({0, 1}));
    auto runStart = [] { return new RunTimerRunStartSignal(0, 0, 0, 0, 0, 0, 0, 0, false); };
    // No active column: nothing is counted.
    block.Send(runStart());
    block.Send(new ColumnTagSignal(ColumnTagSignal::KIND_ACTIVE, 1));
    block.Send(runStart());
    auto* temperature = new ColumnTagSignal(ColumnTagSignal::KIND_TEMPERATURE, 0);
    temperature->setValue(39.5);
    block.Send(temperature);
    // The run start sent before location 1 became active is missing from both counts. The
    // temperature is recorded for location 0 although that column is not active, with 39.5 rounded
    // to 40.
    EXPECT_EQ(Texts({"0"}), block.Command(18101, {Arg{1}}, "i").outputs);
    EXPECT_EQ(Texts({"1"}), block.Command(18101, {Arg{2}}, "i").outputs);
    EXPECT_EQ(Texts({"40"}), block.Command(18123, {Arg{1}}, "i").outputs);

    Texts lines;
    block.tags.core.run([&] {
        auto* list = new ListSignal;
        list->addJob(block.handler->GetPid(), "COL:DATA", "");
        (void)list->nextJob();
        OSUtil::Send(list, block.handler->GetPid());
        SignalHandle<ListSignal> answer = ReceiveSignal<ListSignal>(5000);
        // Inside the lambda this assertion leaves the lambda only; lines then stays empty and the
        // size check after it ends the test.
        ASSERT_NE(nullptr, answer);
        for (uint32_t i = 0; i < answer->lineCount(); ++i)
            lines.push_back(answer->line(i));
    });
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(0u, lines[0].find(R"(Col1 = {"TAG":1,)")) << lines[0];
    EXPECT_EQ(0u, lines[1].find(R"(Col2 = {"TAG":1,)")) << lines[1];
    EXPECT_NE(std::string::npos, lines[1].find(R"("INJ":1,)")) << lines[1];
}

#include "ValveTagBlock.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;

// Tokens of index 0.
constexpr int32_t TEMP = 15300;
constexpr int32_t ID = 15302;
constexpr int32_t PRPS = 15303;
constexpr int32_t PRES = 15304;
constexpr int32_t MXSW = 15305;
constexpr int32_t MNTC_QUERY = 15306;
constexpr int32_t MNTC = 15307;
constexpr int32_t DUMP = 15308;
constexpr int32_t VDRV = 15309;

Texts Ask(ValveTagBlock& block, int32_t token, int outputs, bool texts = false)
{
    Texts results;
    EXPECT_EQ(1, block.Command(token, {}, outputs, &results, texts)) << token;
    return results;
}
}  // namespace

TEST(ValveTagHandlerTest, TheDefaultTagIsReadOnceAndDescribesASixPositionValve)
{
    ValveTagBlock block(0, false);
    block.Tick();
    ASSERT_TRUE(block.WaitForTags(1));
    ValveTagSignal& tag = block.TagAt(0);
    EXPECT_TRUE(tag.isValid());
    std::string part;
    uint8_t ports = 0, positions = 0, exA = 0, exB = 0;
    int16_t offset = 0, step = 0, pressure = 0;
    tag.getValveData(part, ports, positions, offset, step, pressure);
    tag.getExBytes(exA, exB);
    EXPECT_EQ("4710-4120", part);
    EXPECT_EQ(std::vector<int>({7, 6, -300, 600, 345, 100, 0}),
              std::vector<int>({ports, positions, offset, step, pressure, exA, exB}));
    EXPECT_TRUE(tag.positionMap().empty());
    EXPECT_EQ(ValveTagHandler::PRESENT, block.handler->status());

    EXPECT_EQ(Texts({"30000"}), Ask(block, MXSW, 1));
    EXPECT_EQ(Texts({"7", "6"}), Ask(block, PRPS, 2));
    EXPECT_EQ(Texts({"345"}), Ask(block, PRES, 1));
    EXPECT_EQ(Texts({"0"}), Ask(block, TEMP, 1));
    EXPECT_EQ(Texts({"17"}), Ask(block, MNTC_QUERY, 1));
    EXPECT_EQ(Texts({"4710-4120", "DE00000001"}), Ask(block, ID, 2, true));
    EXPECT_EQ(Texts({"4710-4120,DE00000001,----,7,6,345,30000,17"}), Ask(block, DUMP, 1, true));
    EXPECT_EQ(Texts({"----"}), Ask(block, VDRV, 1, true));
    EXPECT_EQ(0, block.Command(15310, {}, 0)) << "an unknown token is not acknowledged";

    // The maintenance byte goes to the tag; the start-up timer after the read changes nothing.
    EXPECT_EQ(1, block.Command(MNTC, {5}, 0));
    EXPECT_EQ(Texts({"5"}), Ask(block, MNTC_QUERY, 1));
    block.Expire();
    block.Settle();
    EXPECT_EQ(1u, block.TagCount());
    EXPECT_EQ(ValveTagHandler::PRESENT, block.handler->status());
}

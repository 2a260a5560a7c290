#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "Parser.h"
#include "SignalHandle.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using ParamPtr = std::unique_ptr<ParElem>;

TEST(ParElemTest, LongTextsAreCutStringsAt999InstructionsAt1000)
{
    const std::string longText(1500, 'x');
    ParElemStr text(longText.c_str(), ParElem::DIR_IN, false, 3, false);
    EXPECT_EQ(999u, std::string(text.getStr()).size());

    auto* nested = new TotabSignal(1);
    nested->setInstruction("%s", longText.c_str());
    ParElemInstr instruction(nested, ParElem::DIR_IN, false, 4, false);
    EXPECT_EQ(1000u, std::string(instruction.getStr()).size());
    EXPECT_EQ(nested, instruction.getInstr());
}

TEST(ParElemTest, FixedPointWithNineDecimalsDropsTrailingZeros)
{
    ParElemFixed half(FixedPoint(std::string("1.5")), ParElem::DIR_OUT, false, 2, false, 9);
    EXPECT_STREQ("1.5", half.getStr());
    ParElemFixed two(FixedPoint(2), ParElem::DIR_OUT, false, 2, false, 9);
    EXPECT_STREQ("2.0", two.getStr());
    ParElemFixed cents(FixedPoint(std::string("1.5")), ParElem::DIR_OUT, false, 2, false, 2);
    EXPECT_STREQ("1.50", cents.getStr());
    EXPECT_EQ(150, cents.getScaled());
    EXPECT_TRUE(cents.setScaled(1234));
    EXPECT_STREQ("12.34", cents.getStr());
}

TEST(ParElemTest, TextValuesAreQuotedByTheirFirstQuoteCharacter)
{
    struct Case
    {
        const char* text;
        const char* answer;
    };
    const Case cases[] = {
        {"abc", "\"abc\""},
        {"say \"hi\" 'x'", "'say \"hi\" 'x''"},
        {"it's", "\"it's\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ParElemStr element(c.text, ParElem::DIR_OUT, false, 3, false);
        std::string text;
        element.appendText(text, ParElem::DIR_OUT);
        EXPECT_EQ(c.answer, text);
    }
}

TEST(ParElemTest, CountGivenTotalWidthAndAnswerTextOverAChain)
{
    ParamPtr head(new ParElemInt(1, ParElem::DIR_OUT, false, 1, true));
    head->appendInt(2);
    head->appendInt(3);
    head->setNext(ParamPtr(new ParElemStr("abc", ParElem::DIR_INOUT, false, 3, false)));
    head->getNext()->setNext(ParamPtr(new ParElemInt(9, ParElem::DIR_IN, false, 1, false)));
    EXPECT_EQ(5, head->countGiven());
    EXPECT_EQ(-1, head->totalWidth());
    std::string text;
    head->appendText(text, ParElem::DIR_OUT);
    EXPECT_EQ("1,2,3,\"abc\"", text);

    ParamPtr fixedWidth(new ParElemInt(0, ParElem::DIR_IN, true, 1, false));
    fixedWidth->setNext(ParamPtr(new ParElemFixed(0.0F, ParElem::DIR_IN, false, 2, false, 2)));
    EXPECT_EQ(13, fixedWidth->totalWidth());

    head->clearGiven();
    EXPECT_EQ(0, head->countGiven());
}

TEST(ParElemTest, EmptyCopyKeepsTheParametersWithoutValues)
{
    ParamPtr head(new ParElemStr("abc", ParElem::DIR_IN, true, 7, false));
    head->setNext(ParamPtr(new ParElemFixed(FixedPoint(3), ParElem::DIR_OUT, false, 2, true, 3)));
    head->getNext()->appendFixedPoint(FixedPoint(4));
    ParamPtr copy = head->emptyCopy();
    EXPECT_EQ(0, copy->countGiven());
    EXPECT_STREQ("-", copy->getStr());
    EXPECT_TRUE(copy->isOptional());
    EXPECT_EQ(7, copy->getRangeId());
    ASSERT_NE(nullptr, copy->getNext());
    EXPECT_TRUE(copy->getNext()->isRepeatable());
    EXPECT_EQ(3, copy->getNext()->getPrecision());
    EXPECT_EQ(nullptr, copy->getNext()->getRepetitions());
}

TEST(ParElemTest, IllegalConversionsPanicAndStoreNothing)
{
    PanicRecorder panics;
    ParElemInstr instruction(nullptr, ParElem::DIR_IN, false, 4, false);
    EXPECT_FALSE(instruction.setInt(3));
    EXPECT_EQ(0, instruction.getInt());
    ParElemFixed number(FixedPoint(1), ParElem::DIR_IN, false, 2, false, 1);
    EXPECT_FALSE(number.setStr("abc"));
    EXPECT_FALSE(number.isGiven());
    ParElemInt integer(5, ParElem::DIR_IN, false, 1, false);
    EXPECT_FALSE(integer.appendInt(6));  // not repeatable
    EXPECT_EQ((std::vector<std::string>{"ParElem: set argument to illegal value", "ParElem: illegal argument access",
                                        "ParElem: set argument to illegal value"}),
              panics.Texts());
}

TEST(ParElemTest, HexPredicateSwitchesIntegerText)
{
    ParElemInt integer(255, ParElem::DIR_OUT, false, 1, false);
    ParElem::setHexPredicate([] { return true; });
    EXPECT_STREQ("0x000000FF", integer.getStr());
    ParElem::setHexPredicate(nullptr);
    EXPECT_STREQ("255", integer.getStr());
    // The Parser's predicate, installed before main, serves the later tests of the program.
    ParElem::setHexPredicate(&Parser::isHexOutput);
}

TEST(ParElemTest, ReadingAChainWithAnUnknownTypeFails)
{
    uint8_t bytes[] = {1, 0, 0, 0, 9};
    uint8_t* cursor = bytes;
    uint32_t remaining = sizeof bytes;
    ParamPtr chain;
    ParElem::serializeChain(chain, SerializeBase::MODE_READ, cursor, remaining);
    EXPECT_TRUE(SerializeBase::failed(cursor));
    EXPECT_EQ(nullptr, chain);
}
}  // namespace

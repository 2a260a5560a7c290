#include "CmdTable.h"
#include "RangeTable.h"
#include "RegistrationSignal.h"
#include "SignalHandle.h"
#include "SyntaxParser.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string>& reports()
{
    static std::vector<std::string> texts;
    return texts;
}

void collect(const char* text)
{
    reports().push_back(text);
}

class SyntaxParserTest : public ::testing::Test
{
protected:
    SyntaxParserTest() : parser(&collect) { reports().clear(); }

    std::unique_ptr<CmdTableEntry> parse(const char* syntax, int32_t token = 1, int32_t owner = 7)
    {
        SignalHandle<RegistrationSignal> registration(new RegistrationSignal(syntax, 0, "Owner", token));
        registration->setOwnerPid(owner);
        std::unique_ptr<CmdTableEntry> entry = parser.parseSyntax(*registration, ranges);
        if (entry != nullptr)
            entry->syntaxText = syntax;
        return entry;
    }

    RangeTable ranges;
    SyntaxParser parser;
};

TEST_F(SyntaxParserTest, CombinationsAndUniquenessTable)
{
    ASSERT_TRUE(ranges.defineRanges("Fixed_0_Max_2", RangeEntry::BASE_FLOAT, "0..2147483647 STEP 0.01"));
    struct Case
    {
        const char* syntax;
        std::vector<std::string> combinations;  // empty: no entry
        const char* report;                     // the report of a refused syntax, "" for none
    };
    const Case cases[] = {
        {"MNEM <int>", {"i"}, ""},
        {"MNEM [<in:int>] <out:int>", {"i-", "--"}, ""},
        {"MNEM [<in:int>] [<in:float>]", {}, "error: parameter-combinations not unique: MNEM [<in:int>] [<in:float>]"},
        {"MNEM <in:int...><in:int>", {}, "error: parameter-combinations not unique: MNEM <in:int...><in:int>"},
        {"MNEM <in:int...><in:str>", {"Is"}, ""},
        {"MNEM <in:Unknown>", {}, "error: parameter-list syntax (unknown type?)MNEM <in:Unknown>"},
        {"MNEM [ ]", {}, ""},
        {"MNEM [<in:int>", {}, "error: missing '['"},
        {"MNEM ]<in:int>[", {}, "error: parameter-list syntax (unknown type?)MNEM ]<in:int>["},
        {"MNEM junk", {}, "error: parameter-list syntax (unknown type?)MNEM junk"},
        {"VLV2:VINJ? <out:int><out:Fixed_0_Max_2><out:int>", {"---"}, ""},
        {"TOSY? [<out:int>] [<out:int>] [<inout:int><inout:int>]", {"--ii", "----"}, ""},
        {"MNEM", {""}, ""},
        {"MNEM [<in:str> [<in:int>]]", {"si", "s-", "--"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.syntax);
        reports().clear();
        std::unique_ptr<CmdTableEntry> entry = parse(c.syntax);
        if (c.combinations.empty())
            EXPECT_EQ(nullptr, entry);
        else
        {
            ASSERT_NE(nullptr, entry);
            EXPECT_EQ(c.combinations, entry->combinations);
        }
        if (std::string(c.report).empty())
            EXPECT_TRUE(reports().empty());
        else
            EXPECT_EQ(std::vector<std::string>{c.report}, reports());
    }
}

TEST_F(SyntaxParserTest, BareParameterIsInOutAndTheTemplateCarriesTheRange)
{
    ASSERT_TRUE(ranges.defineRanges("F1", RangeEntry::BASE_FLOAT, "0..250 STEP 0.1"));
    std::string normalized;
    ASSERT_TRUE(parser.normalizeSyntax("MNEM <X>", normalized));
    EXPECT_EQ("MNEM  <inout:X>", normalized);

    std::unique_ptr<CmdTableEntry> entry = parse("MNEM <F1> [<in:int>]", 5, 9);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ("MNEM", entry->mnemonic);
    EXPECT_EQ(5, entry->token);
    EXPECT_EQ(9, entry->ownerPid);
    ParElem* first = entry->argTemplate.get();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(ParElem::TYPE_FIXED, first->getType());
    EXPECT_EQ(ParElem::DIR_INOUT, first->getDirection());
    EXPECT_EQ(5, first->getRangeId());
    EXPECT_EQ(1, first->getPrecision());
    EXPECT_EQ(2, first->getWidth());  // 2501 values
    EXPECT_FALSE(first->isGiven());
    ParElem* second = first->getNext();
    ASSERT_NE(nullptr, second);
    EXPECT_TRUE(second->isOptional());
    EXPECT_EQ(5, second->getWidth());  // four bytes and the presence byte
    EXPECT_EQ(nullptr, second->getNext());
}

TEST(CmdTableTest, ConflictsLookupRemovalAndListing)
{
    SyntaxParser parser(nullptr);
    RangeTable ranges;
    CmdTable table;
    auto make = [&](const char* syntax, int32_t owner) {
        SignalHandle<RegistrationSignal> registration(new RegistrationSignal(syntax, 0, "Owner", 1));
        registration->setOwnerPid(owner);
        std::unique_ptr<CmdTableEntry> entry = parser.parseSyntax(*registration, ranges);
        entry->syntaxText = syntax;
        return entry;
    };
    auto first = make("MNEM <in:int>", 1);
    ASSERT_TRUE(table.add(first));
    auto sameKind = make("mnem <in:float>", 2);
    EXPECT_FALSE(table.add(sameKind));
    EXPECT_NE(nullptr, sameKind);  // the caller keeps a refused entry
    auto string = make("MNEM <in:str>", 2);
    EXPECT_TRUE(table.add(string));
    auto query = make("MNEM?", 1);
    EXPECT_TRUE(table.add(query));
    auto query2 = make("MNEM? <out:int>", 2);
    EXPECT_FALSE(table.add(query2));  // two combinations without arguments
    std::unique_ptr<CmdTableEntry> none;
    EXPECT_FALSE(table.add(none));

    EXPECT_EQ(1, table.lookup("mnem"));
    EXPECT_EQ(3, table.lookup("Mnem?"));
    EXPECT_EQ(0, table.lookup("MNE"));
    EXPECT_EQ(3, table.count());

    std::string combination = "x";
    EXPECT_FALSE(table.getCombination(1, 1, combination));
    EXPECT_EQ("", combination);
    EXPECT_TRUE(table.getCombination(1, 0, combination));
    EXPECT_EQ("i", combination);
    EXPECT_EQ(0, table.getToken(99));
    EXPECT_EQ(nullptr, table.createTotab(99));
    SignalHandle<TotabSignal> signal(table.createTotab(2));
    EXPECT_STREQ("MNEM", signal->getMnemonic());
    EXPECT_EQ(2, signal->getAddressee());

    table.removeOwner(1);
    EXPECT_EQ(1, table.count());
    EXPECT_EQ("MNEM <in:str>", table.getSyntaxText(1));
    EXPECT_EQ("MNEM <in:str>                     NoProcessName\n", table.listing());  // pid 2 is no process
    // A removed entry conflicts no more; one that stays still does, in any case.
    auto again = make("mnem <in:float>", 3);
    EXPECT_TRUE(table.add(again));
    auto stillTaken = make("Mnem <in:str>", 3);
    EXPECT_FALSE(table.add(stillTaken));
    EXPECT_EQ(2, table.count());
}

TEST(CmdTableTest, SortKeepsTheSentinelFirstAndEqualMnemonicsInOrder)
{
    SyntaxParser parser(nullptr);
    RangeTable ranges;
    CmdTable table;
    for (const char* syntax : {"b:x", "A:Y <in:int>", "a:y <in:str>", "C"})
    {
        SignalHandle<RegistrationSignal> registration(new RegistrationSignal(syntax, 0, "Owner", 1));
        std::unique_ptr<CmdTableEntry> entry = parser.parseSyntax(*registration, ranges);
        entry->syntaxText = syntax;
        ASSERT_TRUE(table.add(entry));
    }
    EXPECT_EQ(4, table.sort());
    EXPECT_EQ("", table.getMnemonic(0));
    EXPECT_EQ("A:Y <in:int>", table.getSyntaxText(1));
    EXPECT_EQ("a:y <in:str>", table.getSyntaxText(2));
    EXPECT_EQ("b:x", table.getSyntaxText(3));
    EXPECT_EQ("C", table.getSyntaxText(4));
}
}  // namespace

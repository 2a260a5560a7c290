/*
 * Checks how ODF_JsonReader turns pieces of text into a value tree and how it reports the first
 * problem. Pieces are added in order, then Parse screens them for characters it replaces and
 * parses the joined text. A replacement makes Parse fail even where the changed text would be
 * valid JSON. In the table below a failed parse leaves one error with code 30504, an empty root
 * and a checksum of 0, and status() tells the kinds of failure apart.
 */
#include "ODF_JsonReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Hands back a reader that is filled but not parsed, so each test calls Parse itself and can look
// at its result.
ODF_JsonReader ReaderOf(const std::vector<std::string>& pieces)
{
    ODF_JsonReader reader;
    for (const std::string& piece : pieces)
    {
        reader.AddPiece(piece);
    }
    return reader;
}
} // namespace

TEST(ODF_JsonReaderTest, ScreensAndParsesThePiecesAndLocatesTheFirstProblem)
{
    // 80 characters is the longest string accepted, so the cases use this length and one more.
    const std::string a80(80, 'a');
    struct Case
    {
        const char* name;
        std::vector<std::string> pieces;
        // 0 for success, otherwise the kind of problem, such as 1 for syntax and 90 for a string
        // that is too long.
        int32_t status;
        // The line is the index of the piece and the column the offset in it, both from 0. Up to
        // 20 characters before the column are shown, with dots where more was cut: for column 24
        // the context starts at the colon in column 4.
        std::string report;
        // All pieces joined, after the replacements; it is compared for failed parses too.
        std::string text;
    };
    // Single quotes and semicolons are screened together, and the earlier one is reported. Escaped
    // double quotes come after them, so a single quote at column 10 is reported ahead of an escape
    // at column 7. Replacements keep the length, _ for one character and __ for the two of an
    // escape, so columns stay valid.
    const Case cases[] = {
        {"a single quote", {R"({"rack's":1})"}, 50,
         R"(JSON-error (invalid single quote found, replaced by _) at line 0, column 6: {"rackERROR>_s":1})",
         R"({"rack_s":1})"},
        {"a semicolon", {R"({"a":1;"b":2})"}, 51,
         R"(JSON-error (invalid semicolon found, replaced by _) at line 0, column 6: {"a":1ERROR>_"b":2})",
         R"({"a":1_"b":2})"},
        {"the first of both kinds", {R"({"a;b":"it's"})"}, 51,
         R"(JSON-error (invalid semicolon found, replaced by _) at line 0, column 3: {"aERROR>_b":"it_s"})",
         R"({"a_b":"it_s"})"},
        {"an escaped double quote", {R"({"a":"x\"y"})"}, 52,
         R"(JSON-error (invalid escaped double quotes found, replaced by __) at line 0, column 7: {"a":"xERROR>__y"})",
         R"({"a":"x__y"})"},
        {"a quote screened before an earlier escape", {R"({"a":"x\"y'"})"}, 50,
         R"(JSON-error (invalid single quote found, replaced by _) at line 0, column 10: {"a":"x__yERROR>_"})",
         R"({"a":"x__y_"})"},
        {"an escaped backslash before the closing quote", {R"({"a":"x\\"})"}, 52,
         R"(JSON-error (invalid escaped double quotes found, replaced by __) at line 0, column 8: {"a":"x\ERROR>__})",
         R"({"a":"x\__})"},
        {"every occurrence in every piece", {R"({"a":"b;c")", R"(,"d":"e'f"})"}, 51,
         R"(JSON-error (invalid semicolon found, replaced by _) at line 0, column 7: {"a":"bERROR>_c")",
         R"({"a":"b_c","d":"e_f"})"},
        {"a string of 80 characters", {R"({"k":")" + a80 + R"("})"}, 0, "", R"({"k":")" + a80 + R"("})"},
        {"a string of 81 characters", {R"({"k":")" + a80 + R"(a"})"}, 90,
         R"(JSON-error (string length too big) at line 0, column 5: {"k":ERROR>"aaaaaaaaaaaaaaaaaaa...)",
         R"({"k":")" + a80 + R"(a"})"},
        {"an unterminated long string", {R"({"k":")" + a80 + "a"}, 90,
         R"(JSON-error (string length too big) at line 0, column 5: {"k":ERROR>"aaaaaaaaaaaaaaaaaaa...)",
         R"({"k":")" + a80 + "a"},
        {"one object in two pieces", {R"({"depth":)", "5}"}, 0, "", R"({"depth":5})"},
        {"an error in the second piece", {R"({"depth":)", "5 x}"}, 1,
         "JSON-error (JSON-syntax) at line 1, column 2: 5 ERROR>x}", R"({"depth":5 x})"},
        {"the context before a column of 20 or more", {R"({"a":[1,2,3,4,5,6,7,8,9,x]})"}, 1,
         R"(JSON-error (JSON-syntax) at line 0, column 24: ...:[1,2,3,4,5,6,7,8,9,ERROR>x]})",
         R"({"a":[1,2,3,4,5,6,7,8,9,x]})"},
        {"the context after the column", {R"({"a":x,"bbbbbbbbbbbbbbbbbbbbbbbb":1})"}, 1,
         R"(JSON-error (JSON-syntax) at line 0, column 5: {"a":ERROR>x,"bbbbbbbbbbbbbbbbb...)",
         R"({"a":x,"bbbbbbbbbbbbbbbbbbbbbbbb":1})"},
        {"a text that ends inside an object", {R"({"a":1)", R"(,"b":2)"}, 1,
         R"(JSON-error (JSON-syntax) at line 2, column 0: ERROR>,"b":2)", R"({"a":1,"b":2)"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        ODF_JsonReader reader = ReaderOf(each.pieces);
        EXPECT_EQ(reader.Parse(), each.status == 0);
        EXPECT_EQ(reader.status(), each.status);
        EXPECT_EQ(reader.text(), each.text);
        if (each.status == 0)
        {
            EXPECT_FALSE(reader.HasErrors());
            EXPECT_TRUE(reader.root().IsObject());
            EXPECT_EQ(reader.checksum(), reader.root().Checksum(0));
            // A failed parse leaves 0, so a parsed object must give something else.
            EXPECT_NE(reader.checksum(), 0u);
            continue;
        }
        EXPECT_EQ(reader.firstErrorCode(), 30504);
        ASSERT_EQ(reader.errors().size(), 1u);
        EXPECT_EQ(reader.errors()[0].code, 30504);
        EXPECT_EQ(reader.errors()[0].text, each.report);
        EXPECT_EQ(reader.checksum(), 0u);
        EXPECT_EQ(reader.root().GetKind(), VARIANT_EMPTY);
    }
}

TEST(ODF_JsonReaderTest, ScreenedPiecesKeepTheirReplacements)
{
    ODF_JsonReader reader = ReaderOf({R"({"a":"b;c")", R"(,"d":"e'f\"g"})"});
    EXPECT_FALSE(reader.Parse());
    // The replacements are written back into the stored pieces, also into those after the first
    // problem.
    EXPECT_EQ(reader.pieces(), (std::vector<std::string>{R"({"a":"b_c")", R"(,"d":"e_f__g"})"}));
    // The offset of the semicolon in the first piece. The problems in the second piece are
    // replaced as well but do not move it.
    EXPECT_EQ(reader.errorPosition(), 7);
}

TEST(ODF_JsonReaderTest, ValuesTooDeepAreRefused)
{
    // The brackets are balanced, 102 arrays inside each other, so only the depth can make the
    // parse fail.
    const std::string deep = std::string(102, '[') + std::string(102, ']');
    ODF_JsonReader reader = ReaderOf({deep});
    EXPECT_FALSE(reader.Parse());
    EXPECT_EQ(reader.status(), 2);
    ASSERT_EQ(reader.errors().size(), 1u);
    // rfind with position 0 matches at the start only, so this tests the beginning of the text and
    // leaves the column open.
    EXPECT_EQ(reader.errors()[0].text.rfind("JSON-error (nesting limit reached) at line 0, column ", 0), 0u)
        << reader.errors()[0].text;
}

TEST(ODF_JsonReaderTest, ParseEmptiesTheListsButLeavesTheFirstErrorCode)
{
    ODF_JsonReader reader = ReaderOf({R"({"a":1})"});
    reader.AddWarning(30518, "earlier warning");
    reader.AddError(30519, "earlier error");
    reader.AddError(30516, "second error");
    // Only the first error sets this code; the later 30516 does not replace it.
    EXPECT_EQ(reader.firstErrorCode(), 30519);
    EXPECT_TRUE(reader.Parse());
    EXPECT_FALSE(reader.HasErrors());
    EXPECT_FALSE(reader.HasWarnings());
    // The code outlives a successful Parse, so a nonzero value here does not mean that the last
    // parse failed; HasErrors tells that.
    EXPECT_EQ(reader.firstErrorCode(), 30519);
    // The list is empty again after Parse, so this error counts as the first and replaces the old
    // code.
    reader.AddError(30510, "next error");
    EXPECT_EQ(reader.firstErrorCode(), 30510);
}

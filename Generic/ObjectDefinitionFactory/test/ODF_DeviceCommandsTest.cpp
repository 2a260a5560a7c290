/*
 * Checks the answers to the "ODF:" and "~ODFTEST:" commands and the definitions the device keeps
 * for each command unit. Every line goes through Ask with a unit number, and the tests compare the
 * start of the answer: "RA 00000" for success, "RE" and a code for a refusal. The commands build
 * on what earlier ones of the same unit left behind, so their order within a test matters. Some
 * tests then look at the device's pending and closed definitions directly.
 */
#include "ODF_Device.h"
#include "ODF_TestSupport.h"

#include <gtest/gtest.h>

// The commands of controllers, given to the parser of the factory's block as a command unit would.
namespace
{
// The JSON text of a definition of the 96-well plate under the name, in pieces that fit an instruction.
std::vector<std::string> definitionPieces(const std::string& name)
{
    // The plate's own opening brace is cut off, so that ".keys" becomes the first member of the
    // same JSON object.
    const std::string text = "{\".keys\": {\"namekey\": \"" + name + "\", \"typename\": \"sbsplate\"}, " + PlateText().substr(1);
    std::vector<std::string> pieces;
    // The last piece takes what is left: 450 characters would give pieces of 200, 200 and 50.
    for (size_t at = 0; at < text.size(); at += 200)
        pieces.push_back(text.substr(at, 200));
    return pieces;
}

// Nothing is escaped, so the text must not hold a single quote itself.
std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

class ODF_DeviceCommandsTest : public ::testing::Test
{
protected:
    // "ODF:NEW", "ODF:ADDJSON" for the further pieces, then the answer of "ODF:CLOSE".
    std::string DefineInPieces(const std::vector<std::string>& pieces, int32_t unit, const char* volume = "user")
    {
        // Needs at least one piece, since the first travels with "ODF:NEW" itself; eight
        // characters are just the length of "RA 00000".
        EXPECT_EQ(database.Ask("ODF:NEW \"" + std::string(volume) + "\"," + quoted(pieces.front()), unit).substr(0, 8), "RA 00000");
        for (size_t each = 1; each < pieces.size(); ++each)
            EXPECT_EQ(database.Ask("ODF:ADDJSON " + quoted(pieces[each]), unit).substr(0, 8), "RA 00000");
        // The answer is handed back unchecked, because the callers compare it themselves, one of
        // them in full.
        return database.Ask("ODF:CLOSE", unit);
    }

    FactoryBlock database{false};
};

TEST_F(ODF_DeviceCommandsTest, ADefinitionSentInPiecesIsJoinedAndReplacesTheObjectOfItsName)
{
    const std::string first = DefineInPieces(definitionPieces("Cmd"), 3);
    EXPECT_EQ(first.substr(0, 8), "RA 00000") << first;
    const std::string again = DefineInPieces(definitionPieces("Cmd"), 3);
    EXPECT_EQ(again.substr(0, 8), "RA 00000") << again;
    // Same name, same text, same unit: the two answers must still differ, so the second close did
    // not just repeat the first one's result.
    EXPECT_NE(first, again);
    const ODF_Signal_ObjectDefinition* closed = database.factory->getDevice()->ClosedDefinition(3);
    ASSERT_NE(closed, nullptr);
    // The closed definition still holds the pieces as they were sent, not one joined string.
    EXPECT_EQ(closed->jsonText(), definitionPieces("Cmd"));
    EXPECT_EQ(closed->getDbVolume(), "user");
    EXPECT_TRUE(closed->report().empty());
}

// The rows form one session of unit 4. "ODF:CANCEL" succeeds with nothing open, while
// "ODF:ADDJSON" and "ODF:CLOSE" give 30502. The volume "nowhere" is accepted by "ODF:NEW" and
// refused with 30521 only at the close. A failed close also ends the definition, which is why the
// last "ODF:CLOSE" gives 30502 again.
TEST_F(ODF_DeviceCommandsTest, TheAnswersOfTheDefinitionCommands)
{
    std::vector<std::string> broken = definitionPieces("Broken");
    broken.back() = "}";
    const struct
    {
        std::string line;
        int32_t unit;
        std::string answer;
    } cases[] = {
        {"ODF:ADDJSON '{}'", 4, "RE 30502"},
        {"ODF:CLOSE", 4, "RE 30502"},
        {"ODF:CANCEL", 4, "RA 00000"},
        {"ODF:NEW \"user\",'{'", 4, "RA 00000"},
        {"ODF:CANCEL", 4, "RA 00000"},
        {"ODF:ADDJSON '}'", 4, "RE 30502"},
        // A second "ODF:NEW" discards the first open definition.
        {"ODF:NEW \"user\",'{\"broken'", 4, "RA 00000"},
        {"ODF:NEW \"nowhere\",'{}'", 4, "RA 00000"},
        {"ODF:CLOSE", 4, "RE 30521 ODF:CLOSE \"\",0"},
        {"ODF:NEW \"user\",'{\"plate\": '", 4, "RA 00000"},
        {"ODF:CLOSE", 4, "RE 30504"},
        {"ODF:CLOSE", 4, "RE 30502"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.line);
        const std::string answer = database.Ask(each.line, each.unit);
        // Only as much as the row gives is compared, so a row can check the code alone or, as for
        // 30521, the text after it too.
        EXPECT_EQ(answer.substr(0, each.answer.size()), each.answer) << answer;
    }
    // The failed definition drew its number after the volume was found, and reports where the text broke.
    const ODF_Signal_ObjectDefinition* closed = database.factory->getDevice()->ClosedDefinition(4);
    // A definition whose close failed can still be looked up, with its report.
    ASSERT_NE(closed, nullptr);
    EXPECT_NE(closed->getObjectNumber(), 0);
    ASSERT_FALSE(closed->report().empty());
    EXPECT_EQ(closed->report().front().substr(0, 7), "30504, ");
}

// An open definition collects at most 64 KiB of text: the piece that would pass the limit is refused
// and the definition goes on as it was.
TEST_F(ODF_DeviceCommandsTest, AnOpenDefinitionRefusesThePieceThatWouldPassItsLimit)
{
    const std::vector<std::string> pieces = definitionPieces("Big");
    ASSERT_EQ(database.Ask("ODF:NEW \"user\"," + quoted(pieces.front()), 5).substr(0, 8), "RA 00000");
    const std::string blanks(250, ' ');
    size_t collected = pieces.front().size();
    // Sends blanks as long as they fit. With a first piece of 200 characters and a limit of 65536,
    // 261 pieces bring the text to 65450, and the next would make it 65700. The loop therefore
    // ends exactly where one more piece must be refused.
    while (collected + blanks.size() <= ODF_Device::MAX_OPEN_TEXT)
    {
        ASSERT_EQ(database.Ask("ODF:ADDJSON " + quoted(blanks), 5).substr(0, 8), "RA 00000") << collected;
        collected += blanks.size();
    }
    EXPECT_EQ(database.Ask("ODF:ADDJSON " + quoted(blanks), 5).substr(0, 8), "RE 30504");
    size_t rest = 0;
    for (size_t each = 1; each < pieces.size(); ++each)
        rest += pieces[each].size();
    // Whether the real remainder still fits depends on the length of the plate's text. If it does,
    // closing it with success shows that the refused piece did not damage the open definition.
    if (collected + rest <= ODF_Device::MAX_OPEN_TEXT)
    {
        for (size_t each = 1; each < pieces.size(); ++each)
            EXPECT_EQ(database.Ask("ODF:ADDJSON " + quoted(pieces[each]), 5).substr(0, 8), "RA 00000");
        EXPECT_EQ(database.Ask("ODF:CLOSE", 5).substr(0, 8), "RA 00000");
    }
    const ODF_Signal_ObjectDefinition* pending = database.factory->getDevice()->PendingDefinition(5);
    const ODF_Signal_ObjectDefinition* closed = database.factory->getDevice()->ClosedDefinition(5);
    // The definition is closed if the branch above ran and still pending if not; the limit must
    // hold either way.
    const ODF_Signal_ObjectDefinition* kept = pending != nullptr ? pending : closed;
    ASSERT_NE(kept, nullptr);
    EXPECT_LE(kept->jsonTextLength(), ODF_Device::MAX_OPEN_TEXT);
}

// The eleventh command unit that opens a definition makes the device forget the oldest one's open and
// closed definitions.
TEST_F(ODF_DeviceCommandsTest, TheEleventhCommandUnitDropsTheOldestOnesDefinitions)
{
    // Gives unit 1 a closed definition, so that both kinds can be seen to go.
    EXPECT_EQ(DefineInPieces(definitionPieces("Old"), 1).substr(0, 8), "RA 00000");
    for (int32_t unit = 1; unit <= 10; ++unit)
        EXPECT_EQ(database.Ask("ODF:NEW \"user\",'{'", unit).substr(0, 8), "RA 00000");
    // Ten units are open now, and unit 1 has kept its closed definition beside its new open one.
    ASSERT_NE(database.factory->getDevice()->ClosedDefinition(1), nullptr);
    EXPECT_EQ(database.Ask("ODF:NEW \"user\",'{'", 11).substr(0, 8), "RA 00000");
    EXPECT_EQ(database.factory->getDevice()->ClosedDefinition(1), nullptr);
    EXPECT_EQ(database.Ask("ODF:ADDJSON '}'", 1).substr(0, 8), "RE 30502");
    // Units 2 to 11 are the ten that remain, and each can still add to its open definition.
    for (int32_t unit = 2; unit <= 11; ++unit)
        EXPECT_EQ(database.Ask("ODF:ADDJSON '}'", unit).substr(0, 8), "RA 00000") << unit;
}

TEST_F(ODF_DeviceCommandsTest, ADeleteWithoutVolumeStopsAtTheFirstVolumeItMayNotWrite)
{
    EXPECT_EQ(database.Define("default", "Both"), 0);
    EXPECT_EQ(database.Define("user", "Both"), 0);
    // The search reaches "user" before "default": the answer is the refusal by "default", yet the
    // next command finds nothing left in "user". The last command is refused with 30523 and not
    // 30522, so the object in "default" is still there.
    EXPECT_EQ(database.Ask("ODF:DELETE \"?\",\"Both\"", 6).substr(0, 8), "RE 30523");
    EXPECT_EQ(database.Ask("ODF:DELETE \"user\",\"Both\"", 6).substr(0, 8), "RE 30522");
    EXPECT_EQ(database.Ask("ODF:DELETE \"default\",\"Both\"", 6).substr(0, 8), "RE 30523");
}

// The rows depend on each other: "~ODFTEST:F 0" gives 30570 until a load has succeeded, and a
// failed load leaves that as it was. Once "Tested" is loaded, 5 and "999,1" give 30571 while 0
// succeeds.
TEST_F(ODF_DeviceCommandsTest, TheTestCommandsCallTheLoadedObject)
{
    EXPECT_EQ(database.Define("default", "Tested"), 0);
    const struct
    {
        const char* line;
        const char* answer;
    } cases[] = {
        {"~ODFTEST:F 0", "RE 30570"},
        {"~ODFTEST:LOAD \"?\",\"Missing\"", "RE 30522"},
        {"~ODFTEST:F 0", "RE 30570"},
        {"~ODFTEST:LOAD \"?\",\"Tested\"", "RA 00000"},
        {"~ODFTEST:F 5", "RE 30571"},
        {"~ODFTEST:F 999,1", "RE 30571"},
        {"~ODFTEST:F 0", "RA 00000"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.line);
        const std::string answer = database.Ask(each.line, 7);
        EXPECT_EQ(answer.substr(0, 8), each.answer) << answer;
    }
}
}  // namespace

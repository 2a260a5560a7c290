#include "DefaultRackDefinitions.h"
#include "ODF_BuiltInPlates.h"
#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

// A controller on port 9100 defines objects in JSON text sent in pieces, reads their reports and lists
// the object database of the module, and hears the events of defined objects on its event unit.
namespace
{
constexpr unsigned DEFINITION_ADDRESS = 117;
constexpr unsigned LISTING_ADDRESS = 118;
constexpr unsigned CONTAINER_ADDRESS = 119;
constexpr unsigned DEFAULT_RACKS_ADDRESS = 137;

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

// The definition text of the 96-well plate under the name, with an unknown member that the reader warns
// of, in pieces that fit an instruction.
std::vector<std::string> definitionPieces(const std::string& name)
{
    const std::string text = "{\".keys\": {\"namekey\": \"" + name + "\", \"typename\": \"sbsplate\"}, \"colour\": 1, " +
                             std::string(ODF_BuiltInPlates().front().definition).substr(1);
    std::vector<std::string> pieces;
    for (size_t at = 0; at < text.size(); at += 200)
        pieces.push_back(text.substr(at, 200));
    return pieces;
}

// A controller's IN, LI and EV units on the module core of port 9100; the event unit is kept granted
// and its lines are read beside every answer. Used on the test's thread.
class DefinitionUnits
{
public:
    static constexpr uint8_t EVENT_GRANTS = 100;

    explicit DefinitionUnits(HostController& controller) : controller(controller)
    {
        input = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
        list = controller.Open(RunningHost::FIRST_CORE_TYPE, "LI");
        events = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
        EXPECT_NE(HostController::REFUSED, input);
        EXPECT_NE(HostController::REFUSED, list);
        EXPECT_NE(HostController::REFUSED, events);
        // Event lines that come while the controller waits for a grant of the input unit are passed over
        // there; a wide grant keeps the event unit sending meanwhile.
        controller.Send(TavokGrant(events, EVENT_GRANTS));
    }

    std::string Ask(const std::string& line)
    {
        return Exchange(line, nullptr, nullptr, nullptr);
    }
    // The parts of the listing, their time stamps written as "T".
    std::string List(const std::string& keyword)
    {
        controller.Send(TavokGrant(list));
        std::string listing;
        const std::string answer = Exchange("LIST \"" + keyword + "\"", &listing, nullptr, nullptr);
        EXPECT_EQ("RA 00001 LIST \"" + keyword + "\"", answer);
        return std::regex_replace(listing, std::regex(", [0-9]+\n"), ", T\n");
    }
    // The answer of the line, once an event line that matches wanted has come as well (an empty
    // pattern: the answer alone); that line goes to event, every other event line to otherEvents.
    std::string AskAndWaitForEvent(const std::string& line, const std::regex& wanted, std::string& event)
    {
        return Exchange(line, nullptr, &wanted, &event);
    }

    std::vector<std::string> otherEvents;

private:
    std::string Exchange(const std::string& line, std::string* listing, const std::regex* wanted, std::string* event)
    {
        controller.SendUnit(input, line);
        std::string answer;
        bool listed = false;
        for (std::string unit = controller.Answer(); !unit.empty(); unit = controller.Answer())
        {
            const auto socket = static_cast<uint16_t>(static_cast<uint8_t>(unit[2]) << 8 | static_cast<uint8_t>(unit[3]));
            if (socket == input)
                answer = unit.substr(4);
            else if (socket == list && listing != nullptr)
            {
                // A long listing comes in parts; the last one begins with "LIX".
                *listing += unit.substr(4);
                if (unit.compare(4, 3, "LIX") != 0)
                    controller.Send(TavokGrant(list));
                else
                    listed = true;
            }
            else if (socket == events)
            {
                controller.Send(TavokGrant(events));
                if (wanted != nullptr && event->empty() && std::regex_match(unit.substr(4), *wanted))
                    *event = unit.substr(4);
                else
                    otherEvents.push_back(unit.substr(4));
            }
            if (!answer.empty() && (listing == nullptr || listed) && (wanted == nullptr || !event->empty()))
                break;
        }
        return answer;
    }

    HostController& controller;
    uint16_t input = 0;
    uint16_t list = 0;
    uint16_t events = 0;
};

TEST(PelkoHostObjectDefinitionTest, ADefinitionInPiecesIsAnsweredRaisesItsEventAndIsListed)
{
    TestFolder root("PelkoHostObjectDefinition");
    RunningHost host(root, DEFINITION_ADDRESS);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    DefinitionUnits units(controller);
    // Events reach the controller once the start-up is done, which trigger 4 ends.
    std::string startUpDone;
    EXPECT_EQ(units.AskAndWaitForEvent("~TRIG 4", std::regex("EC 00010, .*"), startUpDone), "RA 00000 ~TRIG 4");

    const std::vector<std::string> pieces = definitionPieces("Mine");
    EXPECT_EQ(units.Ask("ODF:NEW \"user\"," + quoted(pieces.front())).substr(0, 20), "RA 00000 ODF:NEW \"us");
    for (size_t each = 1; each < pieces.size(); ++each)
        EXPECT_EQ(units.Ask("ODF:ADDJSON " + quoted(pieces[each])).substr(0, 20), "RA 00000 ODF:ADDJSON");
    std::string event;
    const std::string closed = units.AskAndWaitForEvent("ODF:CLOSE", std::regex("E. 30500, [0-9]+, [0-9]+"), event);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(closed, parts, std::regex("RA 00000 ODF:CLOSE '30518, (.*)',([0-9]+)"))) << closed;
    EXPECT_NE(parts[1].str().find("colour"), std::string::npos) << closed;
    const std::string number = parts[2];
    EXPECT_TRUE(std::regex_match(event, std::regex("EI 30500, [0-9]+, " + number))) << event << " after "
                                                                                      << ::testing::PrintToString(units.otherEvents);

    const std::string objects = units.List("ODF:OBJECTS");
    // Volume by volume in registration order, name keys in ascending order.
    const std::vector<std::string> names = {"*15VialPlate*", "*384Morvane*", "*40VialPlate*", "*54VialPlate*",
                                            "*96Morvane*", "Mine"};
    size_t from = 0;
    for (const std::string& name : names)
    {
        const size_t at = objects.find("@'plate','{\".KEYS\":{\"NAMEKEY\":\"" + name + "\",\"TYPENAME\":\"sbsplate\"", from);
        EXPECT_NE(at, std::string::npos) << name << objects;
        from = at == std::string::npos ? from : at;
    }
    EXPECT_NE(objects.find("\"NAMEKEY\":\"Mine\",\"TYPENAME\":\"sbsplate\",\"dbvolume\":\"user\""), std::string::npos)
        << objects;

    // A definition with a text error: its first report names the place, and the report listing shows
    // the text with its source positions and the reports.
    EXPECT_EQ(units.Ask("ODF:NEW \"user\",'{\"plate\": '").substr(0, 8), "RA 00000");
    EXPECT_EQ(units.Ask("ODF:ADDJSON '[1, 2'").substr(0, 8), "RA 00000");
    const std::string failed = units.Ask("ODF:CLOSE");
    EXPECT_TRUE(std::regex_match(failed, std::regex("RE 30504 ODF:CLOSE [\"']30504, .+[\"'],[1-9][0-9]*"))) << failed;
    const std::string report = units.List("ODF:REPORT");
    EXPECT_NE(report.find("'user', '', ''"), std::string::npos) << report;
    EXPECT_NE(report.find(";source line 0, column 0: '{\"plate\": [1, 2';'30504, JSON-error (JSON-syntax) at line 2"),
              std::string::npos)
        << report;

    const struct
    {
        const char* line;
        const char* answer;
    } cases[] = {
        {"ODF:ADDJSON '{}'", "RE 30502"},
        {"ODF:CLOSE", "RE 30502"},
        {"ODF:CANCEL", "RA 00000"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(units.Ask(each.line).substr(0, 8), each.answer) << each.line;

    // A built-in plate of "default" cannot be deleted, and raises no event: the next event is the one of
    // the definition after it.
    EXPECT_EQ(units.Ask("ODF:DELETE \"default\",\"*96Morvane*\"").substr(0, 8), "RE 30523");
    event.clear();
    units.otherEvents.clear();
    EXPECT_EQ(units.Ask("ODF:NEW \"user\"," + quoted(pieces.front())).substr(0, 8), "RA 00000");
    for (size_t each = 1; each < pieces.size(); ++each)
        (void)units.Ask("ODF:ADDJSON " + quoted(pieces[each]));
    const std::string replaced = units.AskAndWaitForEvent("ODF:CLOSE", std::regex("E. 305[0-9]{2}, .*"), event);
    ASSERT_TRUE(std::regex_match(replaced, parts, std::regex("RA 00000 ODF:CLOSE '30518, .*',([0-9]+)"))) << replaced;
    const std::string replacement = parts[1];
    EXPECT_TRUE(std::regex_match(event, std::regex("EI 30500, [0-9]+, " + replacement))) << event;

    // The deletion of the replacement raises its event with its number.
    event.clear();
    EXPECT_EQ(units.AskAndWaitForEvent("ODF:DELETE \"user\",\"Mine\"", std::regex("E. 305[0-9]{2}, .*"), event),
              "RA 00000 ODF:DELETE \"user\",\"Mine\"");
    EXPECT_TRUE(std::regex_match(event, std::regex("EI 30501, [0-9]+, " + replacement))) << event;

    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}

TEST(PelkoHostObjectDefinitionTest, TypesVolumesAndTheTestCommandsOfABuiltInPlate)
{
    TestFolder root("PelkoHostObjectListing");
    RunningHost host(root, LISTING_ADDRESS);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    DefinitionUnits units(controller);

    EXPECT_EQ(units.List("ODF:TYPES"),
              "LIX0001 ODF:TYPES:, T\np5120functionalrack, q4msamplerbimzelrack;p5120washportrack, q4msamplerbimzelrack;"
              "q4minjvalvepod, q4minjvalvepod;q4msamplerbimzelrack, q4msamplerbimzelrack;robotcalib, robotcalib;"
              "sbsplate, plate;thetadrive, driveparams;\n");
    EXPECT_EQ(units.List("ODF:DBVOL"), "LIX0001 ODF:DBVOL:, T\ndefault, Vis, -, -;user, Vis, ExtWr, IntWr;\n");

    EXPECT_EQ(units.Ask("~ODFTEST:LOAD \"?\",\"*96Morvane*\"").substr(0, 8), "RA 00000");
    // The loaded copy prints itself.
    for (const char* line : {"~ODFTEST:LOAD: '*96Morvane*' loaded from 'default'.", "ODFObject_TypeBase:DebugPrint()",
                             "created JSONText:"})
        EXPECT_TRUE(host.Program().WaitForErrorText(line)) << line << host.Program().ErrorOutput();
    // The conversion from an index address fills grid, row and column behind it.
    const std::string converted = units.Ask("~ODFTEST:F 1111,13");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(converted, parts, std::regex("RA 00000 ~ODFTEST:F 1111,13,(-?[0-9]+),(-?[0-9]+),(-?[0-9]+)")))
        << converted;
    const std::string values = "1111, 13, " + parts[1].str() + ", " + parts[2].str() + ", " + parts[3].str();
    for (const std::string& line : {std::string("~ODFTEST:F:"), std::string("TestInterface( 1111, 13 ):"),
                                    "reply = 0, param = ( " + values + " )", std::string("~ODFTEST:F: replyCode 0")})
        EXPECT_TRUE(host.Program().WaitForErrorText(line)) << line << host.Program().ErrorOutput();
    EXPECT_EQ(units.Ask("~ODFTEST:F 5").substr(0, 8), "RE 30571");

    // The shell's listing of the subscriptions, printed by the factory's own thread; none are held yet.
    host.Program().Type("call ODF_Subscriptions()");
    EXPECT_TRUE(host.Program().WaitForErrorText("ODF_Device::printSubscriptions():")) << host.Program().ErrorOutput();

    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}
// The debug shell lists the local object containers of the program and shows their states; a controller
// cannot define an object of a base type that no module registers.
TEST(PelkoHostObjectDefinitionTest, TheShellListsTheContainersAndABaseTypeIsNoType)
{
    TestFolder root("PelkoHostLocalObjects");
    RunningHost host(root, CONTAINER_ADDRESS);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();

    // The theta motor's drive object joins the list while the robot module starts, beside the bed's
    // built-in racks and the calibration store's containers.
    const std::regex listed("ODF_LocalObjectProxy:\n( LOCID=[0-9]+ '[^'\n]*'\n)* LOCID=[0-9]+ 'ThetaDrive'\n");
    EXPECT_TRUE(WaitUntil([&] {
        const size_t from = program.ErrorOutput().size();
        program.Type("call ODF_LocalObjectContainers_List()");
        (void)program.WaitForErrorTextAfter("Successfully executed 'ODF_LocalObjectContainers_List", from, 200);
        return std::regex_search(program.ErrorOutput().substr(from), listed);
    })) << program.ErrorOutput();

    // Without its first integer the state command does nothing.
    program.Type("call ODF_LocalObjectContainers_State()");
    EXPECT_TRUE(program.WaitForErrorText("Parameter error when executing 'ODF_LocalObjectContainers_State(int locID_Start"))
        << program.ErrorOutput();
    // The shell runs its lines in order: what comes before the next command's first line is all the state
    // command printed. The emulate command prints the state of every container it sets after its head line.
    const std::string emulateHead = "ODF_LocalObjectProxy::SetEmulateEmptyEntryOnNextWakeup(0,100,0):";
    program.Type("call ODF_LocalObjectContainers_EmulateEmptyEntry(0, 100, 0)");
    EXPECT_TRUE(program.WaitForErrorText(emulateHead)) << program.ErrorOutput();
    const size_t emulated = program.ErrorOutput().find(emulateHead);
    EXPECT_EQ(program.ErrorOutput().substr(0, emulated).find("ODF_LocalObjectContainer: "), std::string::npos)
        << program.ErrorOutput();
    EXPECT_TRUE(WaitUntil([&] {
        (void)program.WaitForErrorText("\x01", 20);
        return std::regex_search(program.ErrorOutput(),
                                 std::regex("ODF_LocalObjectContainer: LOCID=[0-9]+ 'ThetaDrive': object type base "
                                            "class='ODFObject_PelkoThetaDrive'"));
    })) << program.ErrorOutput();

    HostController controller(host);
    DefinitionUnits units(controller);
    EXPECT_EQ(units.Ask("ODF:NEW \"user\",'{\".keys\": {\"namekey\": \"R\", \"typename\": \"[RackBase]\"}, '").substr(0, 8),
              "RA 00000");
    EXPECT_EQ(units.Ask("ODF:ADDJSON '\"q4msamplerbimzelrack\": {}}'").substr(0, 8), "RA 00000");
    EXPECT_EQ(units.Ask("ODF:CLOSE").substr(0, 8), "RE 30500");

    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << program.ErrorOutput();
}
}  // namespace

// The module starts with the default racks in the volume "default": every one of them read without a
// report, under its type, beside the built-in plates.
TEST(PelkoHostObjectDefinitionTest, TheDefaultRacksAreInTheDefaultVolume)
{
    TestFolder root("PelkoHostDefaultRacks");
    RunningHost host(root, DEFAULT_RACKS_ADDRESS);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    DefinitionUnits units(controller);

    const std::string objects = units.List("ODF:OBJECTS");
    for (const DefaultRackDefinition& rack : DefaultRackDefinitions())
        EXPECT_NE(objects.find("{\".KEYS\":{\"NAMEKEY\":\"" + rack.name + "\",\"TYPENAME\":\"" + rack.typeName +
                               "\",\"dbvolume\":\"default\""),
                  std::string::npos)
            << rack.name << objects;
    for (const char* unread : {"unknown location type", "unknown key"})
        EXPECT_EQ(host.Program().ErrorOutput().find(unread), std::string::npos) << host.Program().ErrorOutput();

    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host.Program().ErrorOutput();
}

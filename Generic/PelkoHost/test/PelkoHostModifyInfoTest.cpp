#include "HostListings.h"
#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

// Three controllers on port 9100, each with an event unit of the first module core: one reads a list,
// another changes what it lists. The module tells of the change the controllers it knows for that kind
// of list, each once until it reads the list again, and no other controller.
namespace
{
// The event that every controller gets after the changes of a round: what came before it is all the
// round sent.
constexpr char MARKER[] = "~EV \"V\",12345,0";
constexpr char MARKER_LINE[] = "EV 12345, ";

struct Controller
{
    explicit Controller(const RunningHost& host) : unit(host)
    {
        events = unit.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
        input = unit.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    }
    bool Opened() const { return events != HostController::REFUSED && input != HostController::REFUSED; }

    // The numbers of the modify-info events (200 to 204) that came on the event unit before the marker.
    // The unit has one buffer: it is granted one line at a time.
    std::vector<int> ModifyEvents()
    {
        std::vector<int> numbers;
        static const std::regex modifyInfo("EV 0020([0-4]), [0-9]+, -?[0-9]+");
        for (;;)
        {
            unit.Send(TavokGrant(events));
            const std::string line = unit.AnswerOn(events);
            if (line.empty())
            {
                ADD_FAILURE() << "no marker event";
                return numbers;
            }
            if (line.rfind(MARKER_LINE, 0) == 0)
                return numbers;
            std::smatch parts;
            if (std::regex_match(line, parts, modifyInfo))
                numbers.push_back(200 + std::stoi(parts[1]));
        }
    }

    HostController unit;
    uint16_t events = HostController::REFUSED;
    uint16_t input = HostController::REFUSED;
};

TEST(PelkoHostModifyInfoTest, AChangeIsToldOnceToTheControllersThatReadTheListOrChangedItAndToNoOther)
{
    TestFolder root("PelkoHostModifyInfo");
    root.WriteTestModeFile();
    RunningHost host(root, 232);
    ASSERT_TRUE(host.Ready());
    Controller reader(host);
    Controller writer(host);
    Controller bystander(host);
    ASSERT_TRUE(reader.Opened() && writer.Opened() && bystander.Opened());
    Listings listings(reader.unit);
    ASSERT_TRUE(listings.Opened());
    // The core ends its start-up (trigger 4): only then does it report events to its controllers.
    writer.unit.ExpectAnswers(writer.input, {{"~TRIG 4", "RA 00000 ~TRIG 4"}, {"PARA:MOD 0", "RA 00000 PARA:MOD 0"}});

    const struct
    {
        const char* list;
        HostController::Exchange changes[2];
        // The writer is known to the module from its first change on, for every kind of list; the
        // reader also hears that the settings are modified (200) when the flag was clear.
        std::vector<int> reader;
        std::vector<int> writer;
    } rounds[] = {
        {"HOME",
         {{"~TESTPAR1 7", "RA 00000 ~TESTPAR1 7"}, {"~TESTPAR1 8", "RA 00000 ~TESTPAR1 8"}},
         {200, 202},
         {202}},
        {"TT",
         {{"AT 60.00,'~TESTPAR1 5'", "RA 00000 AT 60.00,\"~TESTPAR1 5\""},
          {"AT 61.00,'~TESTPAR1 6'", "RA 00000 AT 61.00,\"~TESTPAR1 6\""}},
         {203},
         {203}},
        {"COSY:*",
         {{"COSY:NEW 7", "RA 00000 COSY:NEW 7"}, {"COSY:NEW 8", "RA 00000 COSY:NEW 8"}},
         {204},
         {204}},
    };
    for (const auto& round : rounds)
    {
        SCOPED_TRACE(round.list);
        EXPECT_NE("", listings.List(round.list));
        writer.unit.ExpectAnswers(writer.input, {round.changes[0], round.changes[1]});
        bystander.unit.ExpectAnswers(bystander.input, {{MARKER, "RA 00000 ~EV \"V\",12345,0"}});
        EXPECT_EQ(round.reader, reader.ModifyEvents());
        EXPECT_EQ(round.writer, writer.ModifyEvents());
        EXPECT_EQ(std::vector<int>{}, bystander.ModifyEvents());
    }
}
}  // namespace

#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// A controller on port 9100 asks the module core for listings: the request goes in on an IN unit, the
// lines come out on the controller's LI unit, headed by the listing's title and its time stamp.
namespace
{
class Listings
{
public:
    explicit Listings(HostController& controller) : controller(controller)
    {
        input = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
        list = controller.Open(RunningHost::FIRST_CORE_TYPE, "LI");
    }
    bool Opened() const { return input != HostController::REFUSED && list != HostController::REFUSED; }
    std::string Ask(const std::string& line) { return controller.Ask(input, line); }
    // The message of a LIST request with its time stamp written as "T"; empty when none comes.
    std::string List(const std::string& keyword)
    {
        controller.Send(TavokGrant(list));
        controller.SendUnit(input, "LIST \"" + keyword + "\"");
        // The command's answer and the listing come in either order.
        std::string answer;
        std::string listing;
        for (std::string unit = controller.Answer(); !unit.empty(); unit = controller.Answer())
        {
            const uint16_t socket = SocketOf(unit);
            if (socket == input)
                answer = unit.substr(4);
            else if (socket == list)
                listing = unit.substr(4);
            if (!answer.empty() && !listing.empty())
                break;
        }
        EXPECT_EQ("RA 00001 LIST \"" + keyword + "\"", answer);
        return std::regex_replace(listing, std::regex(", [0-9]+\n"), ", T\n", std::regex_constants::format_first_only);
    }

private:
    static uint16_t SocketOf(const std::string& unit)
    {
        return static_cast<uint16_t>(static_cast<uint8_t>(unit[2]) << 8 | static_cast<uint8_t>(unit[3]));
    }

    HostController& controller;
    uint16_t input = 0;
    uint16_t list = 0;
};

TEST(PelkoHostListTest, MethodsSettingsAndRepetitionsAreListedOnTheListUnit)
{
    TestFolder root("PelkoHostList");
    RunningHost host(root, 72);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened()) << host.Program().ErrorOutput();
    EXPECT_EQ("LIX0000 METH, T\n", listings.List("METH"));
    EXPECT_EQ("RA 00000 FILE:ANNO \"first\"", listings.Ask("FILE:ANNO \"first\""));
    EXPECT_EQ("RA 00000 FILE:SAVE \"m1\",\"HOME,TT\",3", listings.Ask("FILE:SAVE \"m1\""));
    EXPECT_EQ("RA 00000 CONFIG:SET \"Column\",\"C18\"", listings.Ask("CONFIG:SET \"Column\",\"C18\""));
    // The file is written once the save's list jobs are answered.
    EXPECT_TRUE(WaitUntil([&] { return listings.Ask("FILE:FIRS?") == "RA 00000 FILE:FIRS \"m1\""; }));
    EXPECT_EQ("LIX0001 METH, T\n\"m1\",\"first\";\n", listings.List("METH"));
    // The list unit ends each line with ";".
    EXPECT_EQ("LIX0001 INSTRUMENT_SETTINGS, T\nColumn;\n", listings.List("INSTRUMENT_SETTINGS"));
    EXPECT_EQ("LIX0001 TARP, T\n// Timed Analysees RePetitions:;TARP:STRT 0.00,0.00,0,0;TARP:STOP;TARP:MAP 0;\n",
              listings.List("TARP"));
}
}  // namespace

#pragma once

#include "RunningHost.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// An IN unit and a LI unit of a module core of the running program (the first one unless named): LIST
// requests go in on the IN unit, their lines come out on the LI unit, headed by the listing's title and
// its time stamp. Used on the test's thread.
class Listings
{
public:
    explicit Listings(HostController& controller, const char* coreType = RunningHost::FIRST_CORE_TYPE)
        : controller(controller)
    {
        // The second module core is known to the command protocol a little after the start.
        input = controller.OpenOnceKnown(coreType, "IN");
        list = controller.OpenOnceKnown(coreType, "LI");
    }
    bool Opened() const { return input != HostController::REFUSED && list != HostController::REFUSED; }
    uint16_t Input() const { return input; }
    std::string Ask(const std::string& line) { return controller.Ask(input, line); }
    // The messages of a LIST request, each one's time stamp written as "T"; empty when none comes.
    std::string List(const std::string& keyword)
    {
        controller.Send(TavokGrant(list));
        controller.SendUnit(input, "LIST \"" + keyword + "\"");
        // The command's answer and the listing come in either order; a long listing comes in several
        // messages ("LI " and a number), the last one marked ("LIX" or "LIE").
        std::string answer;
        std::string listing;
        bool listingComplete = false;
        for (std::string unit = controller.Answer(); !unit.empty(); unit = controller.Answer())
        {
            const uint16_t socket = SocketOf(unit);
            if (socket == input)
                answer = unit.substr(4);
            else if (socket == list)
            {
                listing += unit.substr(4);
                listingComplete = unit.size() < 7 || unit[6] != ' ';
                // Each message of the listing waits for a grant of its own.
                if (!listingComplete)
                    controller.Send(TavokGrant(list));
            }
            if (!answer.empty() && listingComplete)
                break;
        }
        EXPECT_EQ("RA 00001 LIST \"" + keyword + "\"", answer);
        return std::regex_replace(listing, std::regex("(^|\n)(LI[ XE][0-9]{4} [^\n]*), [0-9]+\n"), "$1$2, T\n");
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

// The "TPINFOS" listing of the robot's core, in two messages: the trace points of its three motors and its
// supplies, then its fraction valve and after (further points, "index,name;" each).
inline std::string RobotTracePointListing(const std::string& after = "")
{
    std::string listing = "LI 0001 TPINFOS, T\n";
    int index = 0;
    for (const char* motor : {"THETA", "YAXIS", "ZAXIS"})
        for (const char* point : {"ActPos", "StatusReg", "RemDistance", "Trip", "BlockCounter", "CtrlDecayCounter",
                                  "TransMon", "ContMon"})
            listing += std::to_string(index++) + "," + motor + point + ";";
    return listing + "24,Robot-Power;25,Board-Power;26,Driver-Power;\nLIX0002 TPINFOS, T\n27,FracColValve;" + after +
           "\n";
}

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

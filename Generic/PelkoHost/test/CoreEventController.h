#pragma once

#include "RunningHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

using LineTest = std::function<bool(const std::string&)>;

// A controller with an input unit and an event unit of a core (the first module core unless told),
// opened after the end of the start-up: the event unit reports every event from its replay on.
class CoreEventController
{
public:
    explicit CoreEventController(RunningHost& host, const char* coreType = RunningHost::FIRST_CORE_TYPE)
        : controller(host)
    {
        unit = controller.OpenOnceKnown(coreType, "IN");
        EXPECT_NE(HostController::REFUSED, unit);
        controller.ExpectAnswers(unit, {{"~TRIG 4", "RA 00000 ~TRIG 4"}});
        events = controller.Open(coreType, "EV", HostController::OUT_ONLY);
        EXPECT_NE(HostController::REFUSED, events);
        controller.Send(TavokGrant(events));
        // The unit reports events once it has replayed the four not-ready words of the ended start-up.
        int words = 0;
        for (std::string each = controller.Answer(); !each.empty(); each = controller.Answer())
        {
            controller.Send(TavokGrant(events));
            if (each.compare(4, 7, "EV 1018") == 0 && ++words == 4)
                break;
        }
        EXPECT_EQ(4, words);
    }

    void Expect(std::initializer_list<HostController::Exchange> exchanges)
    {
        for (const auto& each : exchanges)
        {
            SCOPED_TRACE(each.line);
            EXPECT_EQ(each.answer, Ask(each.line, nullptr));
        }
    }

    // Sends line and reads until its answer has come and, with wanted, an event line that wanted takes
    // (kept in matched); every event line is granted its next frame.
    std::string Ask(const std::string& line, const LineTest& wanted)
    {
        controller.SendUnit(unit, line);
        std::string answer;
        std::string seen;
        bool found = wanted == nullptr;
        for (std::string each = controller.Answer(); !each.empty(); each = controller.Answer())
        {
            const auto socket = static_cast<uint16_t>(static_cast<uint8_t>(each[2]) << 8 | static_cast<uint8_t>(each[3]));
            if (socket == events)
            {
                controller.Send(TavokGrant(events));
                seen += each.substr(4) + "\n";
                if (!found && wanted(each.substr(4)))
                {
                    found = true;
                    matched = each.substr(4);
                }
            }
            else if (socket == unit)
                answer = each.substr(4);
            if (found && !answer.empty())
                break;
        }
        EXPECT_TRUE(found) << "no wanted event after " << line << " among\n" << seen;
        return answer;
    }

    std::string matched;

private:
    HostController controller;
    uint16_t unit = 0;
    uint16_t events = 0;
};

inline LineTest Matches(const std::string& pattern)
{
    return [wanted = std::regex(pattern)](const std::string& line) { return std::regex_match(line, wanted); };
}

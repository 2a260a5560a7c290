#pragma once

#include "RunningHost.h"
#include "TavokPeer.h"

#include <initializer_list>
#include <regex>
#include <string>

// A controller on port 9100 of the hosted solvent and valve module's core: commands on its IN unit,
// events on its EV unit. Used on the test's thread.
class TorvilanController
{
public:
    static constexpr char TYPE[] = "P5107K";

    explicit TorvilanController(RunningHost& host) : controller(host)
    {
        input = controller.OpenOnceKnown(TYPE, "IN");
        events = controller.OpenOnceKnown(TYPE, "EV", HostController::OUT_ONLY);
    }
    bool Opened() const { return input != HostController::REFUSED && events != HostController::REFUSED; }
    std::string Ask(const std::string& line) { return controller.Ask(input, line); }
    void ExpectAnswers(std::initializer_list<HostController::Exchange> exchanges)
    {
        controller.ExpectAnswers(input, exchanges);
    }
    std::string AskUntil(ChildProcess& program, const std::string& line, const std::string& wanted)
    {
        return ::AskUntil(controller, program, input, line, wanted, 30000);
    }
    // The parameter text of the next event of the number ("EV <number>, <time>, <parameter>"); empty when
    // none comes. The lines before it are skipped.
    std::string NextEvent(const std::string& event)
    {
        const std::regex line(event + ", [0-9]+, (.*)");
        for (;;)
        {
            controller.Send(TavokGrant(events));
            const std::string unit = controller.AnswerOn(events);
            if (unit.empty())
                return "";
            std::smatch parts;
            if (std::regex_match(unit, parts, line))
                return parts[1];
        }
    }

private:
    HostController controller;
    uint16_t input = HostController::REFUSED;
    uint16_t events = HostController::REFUSED;
};

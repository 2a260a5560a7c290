#pragma once

#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <regex>
#include <string>

// A controller of the sampler core: the IN unit for the commands and an EV unit read only while an event
// is awaited (Ask drops what comes on other sockets). The core's events reach the controllers once its
// start-up has ended, which the controller ends ("~TRIG 4"), and the event unit has said so ("EC 10"):
// an event raised before that is lost. Used on the test's thread.
class SamplerController
{
public:
    explicit SamplerController(RunningHost& host) : controller(host)
    {
        input = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
        events = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "EV", HostController::OUT_ONLY);
        if (Opened())
            startUpEnded = Ask("~TRIG 4") == "RA 00000 ~TRIG 4" && NextEvent("EC 00010") == "0";
    }
    bool Opened() const { return input != HostController::REFUSED && events != HostController::REFUSED; }
    bool StartUpEnded() const { return startUpEnded; }
    std::string Ask(const std::string& line) { return controller.Ask(input, line); }
    void ExpectAnswers(std::initializer_list<HostController::Exchange> exchanges)
    {
        controller.ExpectAnswers(input, exchanges);
    }
    std::string DiagBuffer(const std::string& name) { return controller.DiagBuffer(input, name); }

    // Reads the event unit's lines until one of the event ("EV <number>, <time>, <parameter>"): its
    // parameter text; empty when none comes. The lines before it are skipped.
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
    bool startUpEnded = false;
};

struct RunningSampler
{
    // The sampler core's block in the debug shell.
    static constexpr int SAMPLER_BLOCK = 5;

    RunningSampler(const char* folder, unsigned address) : root(folder), host(root, address), sampler(host)
    {
        ready = host.Ready() && sampler.Opened() && sampler.StartUpEnded();
    }
    // Switches the sampler core's trace on with the scopes' streams; true once the shell has taken the last.
    bool Trace(std::initializer_list<const char*> scopes)
    {
        ChildProcess& program = host.Program();
        program.Type("bshell " + std::to_string(SAMPLER_BLOCK));
        program.Type("ton");
        for (const char* scope : scopes)
            program.Type(std::string("set ") + scope + " stream");
        return TraceSettingsInForce(program, *std::prev(scopes.end()));
    }
    // Whether the program's output shows text after from within the wait bound.
    bool WaitForOutput(const std::string& text, size_t from)
    {
        ChildProcess& program = host.Program();
        return WaitUntil([&] {
            program.WaitForErrorText("\x01", 50);
            return program.ErrorOutput().find(text, from) != std::string::npos;
        });
    }

    TestFolder root;
    RunningHost host;
    SamplerController sampler;
    bool ready = false;
};

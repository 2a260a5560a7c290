#pragma once

#include "RunningHost.h"

#include <cstdint>
#include <string>
#include <vector>

// The diagnosis listings from outside: a controller on port 9100 that opens the DI unit carrying the
// buffer listings and sends the DIAG instructions on an IN unit.

inline uint16_t SocketOf(const std::string& unit)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(unit[2]) << 8 | static_cast<uint8_t>(unit[3]));
}

// An IN and a DI unit of one controller of a core (the first module core unless named). Used on the
// test's thread.
class DiagController
{
public:
    explicit DiagController(RunningHost& host, const char* coreType = RunningHost::FIRST_CORE_TYPE)
        : controller(host)
    {
        input = controller.Open(coreType, "IN");
        diag = controller.Open(coreType, "DI", HostController::OUT_ONLY);
    }
    bool Opened() const { return input != HostController::REFUSED && diag != HostController::REFUSED; }

    // Sends the instruction and gives its answer; the pages that come meanwhile are kept.
    std::string Ask(const std::string& line)
    {
        controller.SendUnit(input, line);
        for (std::string unit = controller.Answer(); !unit.empty(); unit = controller.Answer())
        {
            if (SocketOf(unit) == input)
                return unit.substr(4);
            if (SocketOf(unit) == diag)
                pages.push_back(unit.substr(4));
        }
        return "";
    }
    // Lets the module send count more pages and reads until the last page of the instruction
    // ("DIX...") is in: the pages of the listing.
    std::vector<std::string> Pages(uint8_t count = 50)
    {
        controller.Send(TavokGrant(diag, count));
        while (pages.empty() || pages.back().rfind("DIX", 0) != 0)
        {
            const std::string unit = controller.Answer();
            if (unit.empty())
                break;
            if (SocketOf(unit) == diag)
                pages.push_back(unit.substr(4));
        }
        std::vector<std::string> listing;
        listing.swap(pages);
        return listing;
    }

    HostController controller;
    uint16_t input = HostController::REFUSED;
    uint16_t diag = HostController::REFUSED;
    std::vector<std::string> pages;
};

// The buffer names whose last pages are among the pages, in order.
inline std::vector<std::string> CompletedBuffers(const std::vector<std::string>& pages)
{
    std::vector<std::string> names;
    for (const std::string& page : pages)
        if (page.size() > 8 && (page[2] == 'E' || page[2] == 'X'))
            names.push_back(page.substr(8, page.find(',') - 8));
    return names;
}

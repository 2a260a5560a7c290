#pragma once

#include "LoopbackClient.h"
#include "TavokTrigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A controller of the command protocol on the loopback address that speaks in whole units: a head of
// two bytes length and two bytes socket number, then the data. Used on the test's thread.
class TavokController : public LoopbackClient
{
public:
    explicit TavokController(uint16_t port) : LoopbackClient(port) {}

    // The next whole unit (head and data); empty when the connection ends or the wait bound passes.
    std::string ReadUnit() const
    {
        std::string head = Read(4);
        if (head.size() < 4)
            return "";
        const size_t length = static_cast<uint8_t>(head[0]) << 8 | static_cast<uint8_t>(head[1]);
        return length < 4 ? head : head + Read(length - 4);
    }
    // The next unit that is not a flow-control frame; the frames before it are kept.
    std::string ReadAnswer()
    {
        for (std::string unit = ReadUnit(); !unit.empty(); unit = ReadUnit())
        {
            if (unit.compare(2, 2, std::string("\xFF\xFF", 2)) != 0)
                return unit;
            flowFrames.push_back(unit);
        }
        return "";
    }
    // Waits for a trigger of the module on the socket that no earlier wait took, among the kept
    // flow-control frames or the units that come next (answers before it are dropped); false when the
    // connection ends or the wait bound passes. The frames stay kept.
    bool WaitForTrigger(uint16_t socket)
    {
        const auto granted = [this, socket] {
            return std::count_if(flowFrames.begin(), flowFrames.end(),
                                 [socket](const std::string& frame) { return GrantsTrigger(frame, socket); });
        };
        while (granted() <= takenTriggers[socket])
        {
            const std::string unit = ReadUnit();
            if (unit.empty())
                return false;
            if (unit.compare(2, 2, std::string("\xFF\xFF", 2)) == 0)
                flowFrames.push_back(unit);
        }
        ++takenTriggers[socket];
        return true;
    }

    std::vector<std::string> flowFrames;

private:
    std::map<uint16_t, std::ptrdiff_t> takenTriggers;
};

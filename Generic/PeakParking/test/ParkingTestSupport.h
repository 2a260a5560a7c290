#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DiagBuffer.h"
#include "DiagTestReceiver.h"
#include "OSUtilBlock.h"
#include "ParsedCommand.h"
#include "Parking.h"
#include "TraceTestSupport.h"

// One path entry: number, valve position, flag, deck.
struct PathEntry
{
    int32_t num;
    int32_t val;
    bool ignore;
    int32_t deck;
};

inline void DefinePath(Parking& parking, int32_t id, const std::vector<PathEntry>& entries)
{
    parking.newPath(id);
    for (const PathEntry& entry : entries)
        parking.addPathEntry(entry.num, entry.val, entry.ignore, entry.deck);
}

// A block with a diagnosis stand-in; a body run in it gets the buffer "PARK" to accept paths with.
class ParkingBlock
{
public:
    ParkingBlock() : diag(block()) {}

    void run(const std::function<void(DiagBuffer&)>& body)
    {
        RunInTraceBlock(block(), [&] {
            DiagBuffer buffer("PARK", "%s", 0, 50, 0, 4);
            body(buffer);
        });
    }
    std::vector<std::string> entries() { return diag.entries("PARK"); }

private:
    static int32_t block()
    {
        static const int32_t id = OSUtil::CreateBlock("ParkingTests", 0, "", true);
        return id;
    }

    DiagTestReceiver diag;
};

// The string outputs a command is given, by repetition.
class StringOutputs : public ParsedCommand
{
public:
    int32_t getToken() const override { return 0; }
    int32_t getInt(uint32_t, uint32_t) override { return 0; }
    int32_t argCount() const override { return 1; }
    void setAck(int32_t) override {}
    void setReplyCode(int32_t) override {}
    bool setInt(int32_t, uint32_t, uint32_t) override { return false; }
    bool setStr(const char* text, uint32_t index, uint32_t repetition) override
    {
        if (index != 0)
            return false;
        if (texts.size() <= repetition)
            texts.resize(repetition + 1);
        texts[repetition] = text;
        return true;
    }

    std::vector<std::string> texts;
};

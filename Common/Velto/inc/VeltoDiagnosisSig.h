#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SigBase.h"

// A debug-shell request to a bus process (the router or a block's network management). The process
// handles it on its own thread, so that its tables are read and changed only there, writes the lines
// of its answer into the signal and returns it to the asking shell thread, which prints them.
//
// Threads: owned by one thread at a time (the asker, then the process, then the asker again).
class VeltoDiagnosisSig : public SigBase
{
    TYPED_OBJECT(VeltoDiagnosisSig)

public:
    enum Request : uint32_t
    {
        LIST = 0,             // the process's state dump
        LATENCY = 1,          // the router's maximum latency; with a value the new latency limit
        POWER = 2,            // the router switches bus power to the value and stops deciding it itself
        DISABLE_HOSTING = 3,  // the router no longer hands slave answers to the slave administration
    };

    VeltoDiagnosisSig();
    VeltoDiagnosisSig(Request request, bool hasValue, uint32_t value);
    ~VeltoDiagnosisSig() override;

    Request GetRequest() const { return request; }
    bool HasValue() const { return hasValue; }
    uint32_t GetValue() const { return value; }
    void AddLine(const std::string& line) { lines.push_back(line); }
    const std::vector<std::string>& GetLines() const { return lines; }

    // Sends the request to pid and waits for its answer: true with the answer lines, false when the
    // process did not answer within two seconds. Needs a registered calling process (the shell's);
    // a point where the caller may be ended.
    static bool Ask(int32_t pid, Request request, bool hasValue, uint32_t value, std::vector<std::string>& answer);

private:
    Request request;
    bool hasValue;
    uint32_t value;
    std::vector<std::string> lines;
};

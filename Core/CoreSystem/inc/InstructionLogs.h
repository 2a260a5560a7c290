#pragma once

#include <memory>

class DiagBuffer;

// The static core's instruction logs "INST", "IINS" and "REPL", into which the input command units of the
// dynamic cores write; each is null while the static core's diagnosis has none. A log lives as long as
// one of its holders keeps it: the input units that got it may outlast the static core's diagnosis.
// Slot: ServiceSlot<InstructionLogs>. Called by a dynamic core's base at its INIT phase 1, on the thread
// of the core's manager.
class InstructionLogs
{
public:
    virtual std::shared_ptr<DiagBuffer> instructions() = 0;
    virtual std::shared_ptr<DiagBuffer> filteredInstructions() = 0;
    virtual std::shared_ptr<DiagBuffer> rejections() = 0;

protected:
    ~InstructionLogs() = default;
};

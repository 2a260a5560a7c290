#pragma once

class DiagBuffer;

// The static core's instruction logs "INST", "IINS" and "REPL", into which the input command units of the
// dynamic cores write; each is null while the static core's diagnosis has none.
// Slot: ServiceSlot<InstructionLogs>. Called by a dynamic core's base at its INIT phase 1, on the thread
// of the core's manager.
class InstructionLogs
{
public:
    virtual DiagBuffer* instructions() = 0;
    virtual DiagBuffer* filteredInstructions() = 0;
    virtual DiagBuffer* rejections() = 0;

protected:
    ~InstructionLogs() = default;
};

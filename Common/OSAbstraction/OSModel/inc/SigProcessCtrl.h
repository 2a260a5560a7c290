#pragma once

#include "SigBase.h"

class RunnableBase;

// Starts (command 0, the argument being the process object the new thread runs) and kills (command 1)
// processes. A new signal has command 2 and argument 0, which asks for nothing. Only the thread that
// holds it touches it: its maker until it is sent, then its receiver.
class SigProcessCtrl : public SigBase {
    TYPED_OBJECT(SigProcessCtrl)

public:
    static constexpr uint32_t CLASS_ID = 2;
    static constexpr int32_t COMMAND_START = 0;
    static constexpr int32_t COMMAND_KILL = 1;
    static constexpr int32_t COMMAND_NONE = 2;

    SigProcessCtrl();

    // Command and argument, 4 bytes big endian each, after the header.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    int32_t getCommand() const { return mCommand; }
    void setCommand(int32_t command) { mCommand = command; }
    // The process object of a start request; none otherwise. A process object never crosses a stream:
    // the stream carries a 32-bit word, and a signal read back has none.
    RunnableBase* getArgument() const { return mArgument; }
    void setArgument(RunnableBase* argument) { mArgument = argument; }

private:
    int32_t mCommand;
    RunnableBase* mArgument;
};

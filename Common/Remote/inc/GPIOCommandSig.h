#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// The command of the remote-interface services "GPIO" and "DQN_VOLT". Command 0 switches the output
// lines off, command 1 sets output lines 0 to 7 from the mask in argument1, command 2 sets the lines of
// the mask argument1 to the levels argument2. Only the process that holds the signal touches it.
class GPIOCommandSig : public RemoteWrapperSig
{
    TYPED_OBJECT(GPIOCommandSig)

public:
    // The argument1 of a command 1 whose payload ends after the command word.
    static constexpr uint16_t NO_ARGUMENT = 0xFFFF;

    GPIOCommandSig();

    // command; for command 1 argument1, for command 2 argument1 and argument2. Reading a command 1
    // that ends after its command word gives argument1 NO_ARGUMENT.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint16_t getCommand() const { return static_cast<uint16_t>(command); }
    void setCommand(uint16_t value) { command = static_cast<int16_t>(value); }
    void getArguments(uint16_t& first, uint16_t& second) const;
    void setArguments(uint16_t first, uint16_t second);

private:
    int16_t command = 0;
    uint16_t argument1 = 0;
    uint16_t argument2 = 0;
};

#pragma once

#include <cstdint>
#include <vector>

#include "SyntaxTableEntry.h"

// The instrument commands of the connector's GPIO lines and external contacts: their syntax rows in the
// order the parser takes them, and the tokens the handler tells them apart by. Lines are 0 to 7,
// contacts 0 to 3; wait kinds are those of GpioInputPin.
class GPIOCommandTable
{
public:
    static constexpr uint32_t MAIN_ROWS = 155;
    static constexpr uint32_t CONTACT_ROWS = 16;

    // The rows, built once; the rows' texts live as long as the program.
    static const std::vector<SyntaxTableEntry>& mainRows();
    static const std::vector<SyntaxTableEntry>& contactRows();

    static int32_t stopToken(uint32_t kind, int32_t line);
    static int32_t waitToken(uint32_t kind, int32_t line);
    static int32_t remainingToken(uint32_t kind, int32_t line);
    static int32_t levelQueryToken(int32_t line);
    static int32_t eventsToken(int32_t line);
    static int32_t eventsQueryToken(int32_t line);
    static int32_t pulseToken(int32_t line);
    static int32_t contactPulseToken(int32_t contact);
    static int32_t lockQueryToken();
    static int32_t syntheticSetToken();
    static int32_t syntheticClearToken();
};

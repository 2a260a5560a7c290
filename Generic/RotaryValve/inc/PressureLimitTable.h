#pragma once

#include <array>
#include <cstdint>

class TotabSignal;

// The pressure limits of one valve: the switching limit ("PLFS"), one limit per position ("PLFP1" to
// "PLFP16") and the limit of the valve as a whole from its tag. A limit of 0 means none. The valve owns
// one; its modes read it to tell the pressure-limit cluster which limit goes with a position or a switch.
//
// Used by the valve's own thread only.
class PressureLimitTable
{
public:
    static constexpr uint8_t MAX_POSITIONS = 16;
    static constexpr uint16_t DEFAULT_SWITCH_LIMIT = 400;
    // The position given for an init: no position of its own.
    static constexpr int32_t INIT_FROM = 255;
    static constexpr int32_t INIT_TO = -1;

    // The commands of one valve index: the switching limit's set token and the sixteen position limits'.
    struct Tokens
    {
        int32_t switchLimit;
        std::array<int32_t, MAX_POSITIONS> positionLimits;
    };

    explicit PressureLimitTable(int32_t valveIndex);

    // The limit at position p: the smaller non-zero of the valve's and the position's own; positions
    // above 16 have none of their own.
    uint16_t limitForPosition(int32_t p) const;
    // The limit of a switch from one position to another, with the switching limit and the valve's.
    uint16_t limitForSwitch(int32_t from, int32_t to) const;
    static uint16_t minNonZero(uint16_t a, uint16_t b);

    uint16_t getValveLimit() const { return valveLimit; }
    void setValveLimit(uint16_t value) { valveLimit = value; }
    uint8_t getPositionCount() const { return positionCount; }
    void setPositionCount(uint8_t count) { positionCount = count; }

    // Stores the first argument of a "PLFS" or "PLFPn" command of the table's valve and acknowledges
    // it; any other token is not acknowledged and changes nothing. The caller answers the command.
    void handleCommand(TotabSignal& command);

    // The set tokens of valve index 0, 1 or 2.
    static const Tokens& tokensFor(int32_t valveIndex);

private:
    // The position's own limit; 0 for one outside 1 .. min(count, 16).
    uint16_t ownLimit(int32_t p) const;

    const Tokens& tokens;
    uint8_t positionCount = MAX_POSITIONS;
    uint16_t valveLimit = 0;
    std::array<uint16_t, MAX_POSITIONS + 1> limits{};
};

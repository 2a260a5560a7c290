#pragma once

#include <cstdint>
#include <set>

class DiagADCInterface;
class ParsedCommand;

// The handle of the diagnostic converter channels of a core: its constructor builds the instance
// (passive or active on the static core, one per program; the slave variant on a hosted slave's core,
// one per block), its destructor ends it, and the static operations act on the calling core's instance.
// The static core's main builds and deletes it; any process reads the channels.
class DiagADC
{
public:
    static constexpr int32_t TOKEN_ADC = 10200;
    static constexpr uint32_t PASSIVE_ADDRESS = 0x40080200;
    static constexpr uint8_t PASSIVE_CHANNELS = 64;

    // Static core: 64 passive channels, the low halves of the 32-bit registers from 0x40080200.
    DiagADC();
    // Static core: an active unit of count channels at dataAddress, or passive 16-bit registers there.
    DiagADC(uint8_t count, uint32_t dataAddress, bool active, bool externalTrigger);
    // Hosted slave core: the slave's chosen channels (0 to 31).
    DiagADC(const std::set<uint8_t>& channels, bool externalTrigger);
    ~DiagADC();
    DiagADC(const DiagADC&) = delete;
    DiagADC& operator=(const DiagADC&) = delete;

    static uint16_t GetChannel(uint8_t channel);
    // Whether the calling core's instance has the channel; false (no panic) when there is no instance.
    static bool isChannel(uint8_t channel);
    static void registerUnit(uint8_t count, uint32_t dataAddress, uint8_t accessSize, uint32_t controlAddress,
                             uint8_t interruptSource);
    static void trigger();
    // Registers "~ADC?" with the parser of the calling block; false when none takes it.
    static bool registerCommands();

private:
    // The calling core's instance; null (after the panic) when there is none.
    static DiagADCInterface* instance(bool quiet = false);
    static void handleCommand(ParsedCommand& command);
    // False (after the panic) when the calling core is of another type; the handle then owns nothing.
    bool onCoreType(int32_t type);
    // False (after the panic) when the program has an instance already.
    bool installProgramInstance(DiagADCInterface* made);

    int32_t coreType;
};

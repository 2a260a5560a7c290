/*
 * Measures temperatures with one-wire sensors by giving OneWireDriver a step program. addChannel
 * writes the steps of a channel into a conversion list and a read list, which are joined in init
 * phase 4. During a run stepHandler first evaluates the current step here and then lets step()
 * move on. The bytes read are checked and converted in evaluateScratchpad, and temperatures and
 * states are kept per channel.
 */
#include "TempSensDS1820.h"

#include "DeInitSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "Trace.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace
{
TraceScope acquisitionScope("TempSensDS1820StartAcquisition");
TraceScope sensorStepScope("TempSensDS1820Step");

constexpr uint16_t SKIP_ROM = 0xCC;
constexpr uint16_t CONVERT = 0x44;
constexpr uint16_t READ_SCRATCHPAD = 0xBE;
constexpr uint16_t CONVERSION_DONE = 0xFF;
constexpr size_t SCRATCHPAD_LENGTH = 9;
constexpr uint32_t TIMER_COOKIE = 1;

std::unique_ptr<TempSensDS1820>& theInstance()
{
    static std::unique_ptr<TempSensDS1820> instance;
    return instance;
}
}  // namespace

TempSensDS1820::TempSensDS1820() : OneWireDriver("DS1820") {}

TempSensDS1820::~TempSensDS1820()
{
    OSUtil::KillTimer(timer);
}

TempSensDS1820& TempSensDS1820::instance()
{
    std::unique_ptr<TempSensDS1820>& instance = theInstance();
    if (!instance)
        instance = std::make_unique<TempSensDS1820>();
    return *instance;
}

void TempSensDS1820::destroy()
{
    // The process must have ended before its object is released, since it works on the members of
    // that object.
    std::unique_ptr<TempSensDS1820>& instance = theInstance();
    if (instance)
        (void)OSUtil::KillProcess(instance->GetPid(), OSUtil::WAIT_INFINITE);  // ended already, as a rule
    instance.reset();
}

// Channels should be added in ascending order, because after an error step() looks for a higher
// channel number. Duplicates are not checked here.
void TempSensDS1820::addChannel(uint16_t channel, bool isDs18b20)
{
    // The leading step without an operation is needed because a channel is entered by evaluating
    // its first step, not by executing it, both at the start of a run and after a skipped channel.
    const Step conversion[] = {
        {channel, NO_OPERATION, NONE, 0},      {channel, RESET, PRESENCE, 0},
        {channel, WRITE_BYTE, NONE, SKIP_ROM}, {channel, WRITE_BYTE, NONE, CONVERT},
        {channel, NO_OPERATION, RECORD_STATE, 0},
    };
    conversionProgram.insert(conversionProgram.end(), std::begin(conversion), std::end(conversion));
    // The buffer is cleared when the read command has been confirmed, just before the first byte
    // is appended.
    const Step read[] = {
        {channel, NO_OPERATION, NONE, 0},
        {channel, READ_BYTE, POLL, CONVERSION_DONE},
        {channel, RESET, PRESENCE, 0},
        {channel, WRITE_BYTE, NONE, SKIP_ROM},
        {channel, WRITE_BYTE, CLEAR_BUFFER, READ_SCRATCHPAD},
    };
    readProgram.insert(readProgram.end(), std::begin(read), std::end(read));
    for (size_t byte = 0; byte < SCRATCHPAD_LENGTH; ++byte)
        readProgram.push_back({channel, READ_BYTE, APPEND_BYTE, 0});
    readProgram.push_back({channel, NO_OPERATION, isDs18b20 ? DS18B20_SCRATCHPAD : DS1820_SCRATCHPAD, 0});
    readProgram.push_back({channel, NO_OPERATION, RECORD_STATE, 0});
}

// Switching on a channel that already has steps does nothing, so its program is not doubled. A
// channel added here is treated as a DS18B20.
void TempSensDS1820::enableChannel(uint16_t channel, bool on)
{
    const auto ofChannel = [channel](const Step& step) { return step.idx == channel; };
    const bool enabled = std::any_of(conversionProgram.begin(), conversionProgram.end(), ofChannel);
    if (on && !enabled)
        addChannel(channel, true);
    if (!on)
    {
        std::erase_if(conversionProgram, ofChannel);
        std::erase_if(readProgram, ofChannel);
    }
}

double TempSensDS1820::getTemperature(uint16_t) const
{
    return (std::rand() % 30) / 10.0 + 248.5;
}

void TempSensDS1820::DefaultInitHandler(InitSignal* signal)
{
    // All conversions come before the reads, so the sensors convert while the others are being
    // started. A channel takes 5 conversion and 16 read steps, so two channels make 42. The lists
    // are copied, so channels have to be set up before this phase.
    if (signal->getPhase() == 4)
    {
        program.insert(program.end(), conversionProgram.begin(), conversionProgram.end());
        program.insert(program.end(), readProgram.begin(), readProgram.end());
        timer = OSUtil::SetTimer(TIMER_MS, TIMER_COOKIE, -1, nullptr);
        TRACE_STREAM(acquisitionScope, 1, "TempSensDS1820: " << program.size() << " steps");
    }
    OneWireDriver::DefaultInitHandler(signal);
}

void TempSensDS1820::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 3)
    {
        OSUtil::KillTimer(timer);
        // Cleared so that the destructor does not pass on a timer that has already been killed.
        timer = nullptr;
    }
    OneWireDriver::DefaultDeInitHandler(signal);
}

// A channel without an entry reads as INVALID_TEMPERATURE, just like one whose measurement failed.
double TempSensDS1820::channelTemperature(uint16_t channel) const
{
    const auto found = temperatures.find(channel);
    return found != temperatures.end() ? found->second : INVALID_TEMPERATURE;
}

int32_t TempSensDS1820::channelState(uint16_t channel) const
{
    const auto found = states.find(channel);
    return found != states.end() ? found->second : 0;
}

// Works bit by bit from the lowest bit, with 0x8C as the reversed polynomial. The single byte 0x01
// gives 0x5E, and no bytes give 0.
uint8_t TempSensDS1820::Crc8(const uint8_t* bytes, size_t count)
{
    uint8_t crc = 0;
    for (size_t index = 0; index < count; ++index)
    {
        uint8_t byte = bytes[index];
        for (int bit = 0; bit < 8; ++bit)
        {
            // Must be taken before the shift, which drops the bit it depends on.
            const bool mix = ((crc ^ byte) & 1) != 0;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

void TempSensDS1820::stepHandler(int32_t result)
{
    // Past the end there is no current step to evaluate; step() then ends the run.
    if (!program.empty() && static_cast<size_t>(stepIndex) < program.size())
        evaluate(result);
    step(result);
}

void TempSensDS1820::evaluate(int32_t)
{
    const Step& current = currentStep();
    switch (current.interpretation)
    {
    // At the limit step() may drop the channel before its scratchpad is evaluated, so the old
    // reading has to be made invalid here.
    case POLL:
        if (pollCount >= POLL_LIMIT)
            temperatures[current.idx] = INVALID_TEMPERATURE;
        break;
    case DS1820_SCRATCHPAD:
    case DS18B20_SCRATCHPAD:
        evaluateScratchpad(current.idx, current.interpretation == DS18B20_SCRATCHPAD);
        break;
    case RECORD_STATE:
        states[current.idx] = state;
        if (state != STATE_GOOD)
            temperatures[current.idx] = INVALID_TEMPERATURE;
        break;
    default:
        break;
    }
}

void TempSensDS1820::evaluateScratchpad(uint16_t channel, bool isDs18b20)
{
    const std::vector<uint8_t>& pad = receiveBuffer;
    // The length comes first, because the next test reads pad[8]. Nine zero bytes would pass the
    // checksum, but fail on pad[7], which is also a divisor below.
    if (pad.size() != SCRATCHPAD_LENGTH)
        state = STATE_LENGTH;
    else if (Crc8(pad.data(), SCRATCHPAD_LENGTH - 1) != pad[8])
        state = STATE_CRC;
    else if (pad[7] == 0)
        state = STATE_COUNT_PER_DEGREE;
    if (state == STATE_LENGTH || state == STATE_CRC || state == STATE_COUNT_PER_DEGREE)
    {
        temperatures[channel] = INVALID_TEMPERATURE;
        return;
    }
    // The cast to 16 bits brings out the sign: 0xFF and 0xF8 become -8.
    const auto raw = static_cast<int16_t>((pad[1] << 8) | pad[0]);
    // A DS18B20 counts sixteenths, so raw 400 is 25.0. The other type drops the half-degree bit
    // and refines with the two count bytes: raw 50 with pad[6] 12 and pad[7] 16 gives 25 - 0.25 +
    // 0.25 = 25.0.
    const double value = isDs18b20 ? raw * 0.0625 : (raw >> 1) - 0.25 + static_cast<double>(pad[7] - pad[6]) / pad[7];
    temperatures[channel] = value;
    state = STATE_GOOD;
    std::ostringstream bytes;
    for (size_t index = 0; index < SCRATCHPAD_LENGTH; ++index)
        bytes << (index == 0 ? "" : ",") << static_cast<int>(pad[index]);
    TRACE_STREAM(sensorStepScope, 2, "0...8 - " << bytes.str());
    TRACE_STREAM(sensorStepScope, 1, "DS1820 ch:" << channel << " state:" << state << " temp:" << value);
}

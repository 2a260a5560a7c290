#include "DQNClusterValve.h"

#include "DQNValveEvents.h"
#include "DQNValveMain.h"
#include "DQNValveTrace.h"
#include "EventController.h"
#include "FPGADriver.h"
#include "Trace.h"
#include "TraceForced.h"


namespace
{
constexpr const char* POSITION_NAMES[2][2] = {{"A1", "A2"}, {"B1", "B2"}};
constexpr int32_t ENCODER_ORIGIN = 200;
constexpr int32_t ENCODER_STEPS = 1440;
constexpr int32_t STEPS_PER_POSITION = 100;
constexpr uint8_t ANSWER_LENGTH = 8;
constexpr uint16_t SWITCH_ANSWER_WORD = 5;
// The valve steps (valve, position) of the combined positions 1 to 4.
constexpr int32_t COMBINED[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
}  // namespace

int32_t DQNClusterValve::getValvePosition(int32_t value)
{
    int32_t d = ENCODER_ORIGIN - value;
    if (d < 0)
        d = ENCODER_STEPS - 1 - ((value - ENCODER_ORIGIN - 1) % ENCODER_STEPS);
    const int32_t position = (d % ENCODER_STEPS) / STEPS_PER_POSITION;
    TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::getValvePosition -> pos = " << position);
    return position;
}

void DQNClusterValve::moveValveDirect(int32_t valve, int32_t position)
{
    if ((valve != 0 && valve != 1) || (position != 0 && position != 1))
        return;
    TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::moveValveDirect -> switching to pos " << POSITION_NAMES[valve][position]);
    const uint32_t bit = 1u << valve;
    if (position == 0)
        (void)fpga.AndToRegister32(DQNValveMain::VALVE_REGISTER, ~bit);
    else
        (void)fpga.OrToRegister32(DQNValveMain::VALVE_REGISTER, bit);
    EventController::sendTrigger(DQNValveEvents::TRIGGER_POSITIONS[valve][position]);
}

void DQNClusterValve::moveValveToPos(int32_t position)
{
    if (position < 1 || position > 4)
        return;
    TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::moveValveToPos -> switching to position " << position);
    moveValveDirect(0, COMBINED[position - 1][0]);
    moveValveDirect(1, COMBINED[position - 1][1]);
}

DQNClusterValve::Answer DQNClusterValve::handleSlaveCommand(uint8_t command, const std::vector<uint8_t>& data)
{
    Answer answer;
    const size_t needed = command == 1 || command == 5 ? (command == 1 ? 2 : 4) : (command == 2 || command == 3 ? 1 : 0);
    if (data.size() < needed)
    {
        TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain, unexpected length " << data.size() << " of command " << int(command));
        return answer;
    }
    switch (command)
    {
    case 0:
        answer = {true, 0, std::vector<uint8_t>(ANSWER_LENGTH, 0)};
        break;
    case 1:
    {
        const int32_t value = data[0] << 8 | data[1];
        TRACE_STREAM(dqnValveTraceScope, 1, "DQN_VALVE_SWITCH_RCVD -> EncVal: " << value);
        moveValveToPos(getValvePosition(value));
        answer = {true, 1, std::vector<uint8_t>(ANSWER_LENGTH, 0)};
        answer.data[0] = data[0];
        answer.data[1] = data[1];
        answer.data[2] = SWITCH_ANSWER_WORD & 0xFF;
        answer.data[3] = SWITCH_ANSWER_WORD >> 8;
        break;
    }
    case 2:
        answer = {true, 2, {data[0], static_cast<uint8_t>(data[0] == 0 ? 1 : 0)}};
        break;
    case 3:
        storedByte = data[0];
        break;
    case 4:
        break;
    case 5:
        storedWord = static_cast<uint16_t>(data[2] << 8 | data[3]);
        break;
    default:
        // The command comes from the bus: traced, and no answer is sent.
        TRACE_FORCE_STREAM("Unknown valve command received -> command: " << int(command));
        break;
    }
    return answer;
}

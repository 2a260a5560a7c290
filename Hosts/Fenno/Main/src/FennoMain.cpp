/*
 * Builds, configures and starts the hosted thermostat's processes, and ends them again in the
 * destructor. It is itself a process: door messages from the CAN bus become the door state, event
 * triggers and diagnostic lines, and the door query reads that state back. Initialization runs in
 * phases, where phase 2 registers events, commands and parameters, and later phases send the
 * triggers and the sequencer program that build on them. The board and leak readings are plain
 * functions over ADC channels, handed to other modules as callbacks.
 */
#include "FennoMain.h"

#include "BoardTemperature.h"
#include "CanSlaveAppSig.h"
#include "CanSlaveSimulator.h"
#include "ColumnTagHandler.h"
#include "DeInitSignal.h"
#include "DiagADC.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "FennoColumn.h"
#include "FennoDefinitions.h"
#include "FennoEvents.h"
#include "FennoFan.h"
#include "FennoParameters.h"
#include "FennoPeltier.h"
#include "FennoPower.h"
#include "FennoSequencerProgram.h"
#include "FennoSetpoint.h"
#include "FennoSimulator.h"
#include "FennoTemp.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "LeakSensorA1.h"
#include "LeakSensorProcess.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "ParameterHandler.h"
#include "Parkade.h"
#include "Parser.h"
#include "Rational.h"
#include "RotaryValve.h"
#include "SignalHandle.h"
#include "SyntaxTableEntry.h"
#include "TimeTableSignals.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "ValveTagHandler.h"

#include <set>

namespace
{
constexpr const char* NAME = "FennoMain";
constexpr const char* EVENT_CONTROLLER = "EventController";
constexpr const char* MODEL_B = "P5111K";
constexpr uint8_t BOARD_CHANNEL = 7;
constexpr uint8_t LEAK_CHANNEL = 1;
constexpr double ADC_VOLTS = 5.0;
constexpr double FULL_SCALE = 65535.0;
constexpr double LEAK_BELOW_BOARD = 3.0;
// The hosted core's non-volatile memory holds its time table beside its other blocks only with fewer
// lines than the thermostat's own firmware keeps.
constexpr int32_t TIME_TABLE_LINES = 10;
// The signed reading of the byte 133 (133 - 256 = -123). doorMessage casts the received group to
// int8_t before it compares, so both sides have the same sign.
constexpr int8_t DOOR_GROUP_SIGNED = -123;
constexpr int32_t REPLY_UNKNOWN = 503;
constexpr int32_t COLUMN_PLACES = 8;
constexpr int16_t COLUMN_REAPPEARANCE = 5;
constexpr uint32_t ON_OFF = 0x4000;

TraceScope doorScope("FennoDoor");

// Only the door row names this process as its receiver. The other rows name the event controller,
// so doorQuery has no branch for their tokens.
const SyntaxTableEntry COMMAND_ROWS[] = {
    {"ACT:CNDS? <out:Int_0_1>", 21402, EVENT_CONTROLLER, nullptr, FennoParameters::QUERY},
    {"ACT:DOOR? <out:str>", FennoMain::TOKEN_DOOR, NAME, nullptr, FennoParameters::QUERY},
    {"THRM <inout:Int_0_1>", 21406, EVENT_CONTROLLER, nullptr, ON_OFF},
    {"ACT:THRM? <out:Int_0_1>", 21409, EVENT_CONTROLLER, nullptr, FennoParameters::QUERY},
    {"THRM? <out:Int_0_1>", 21410, EVENT_CONTROLLER, nullptr, FennoParameters::QUERY},
};

using FennoParameters::HOME_VALUES;
using FennoParameters::SYSTEM_VARIABLES;
const char* const CNDS_DEFAULT[] = {"CNDS 0"};
const char* const DSCE_DEFAULT[] = {"DSCE 1"};
const char* const THON_DEFAULT[] = {"THON 0"};
// Registration and removal both pass the address of an entry, so the table has to stay in place
// for as long as the parameters are registered.
constexpr ParameterDescription PARAMETERS[] = {
    FennoParameters::make(SYSTEM_VARIABLES, "CNDS <inout:Int_0_1>", 21400, "CNDS? <out:Int_0_1>", 21401, CNDS_DEFAULT),
    FennoParameters::make(HOME_VALUES, "DSCE <inout:Int_0_1>", 21403, "DSCE? <out:Int_0_1>", 21404, DSCE_DEFAULT),
    FennoParameters::make(SYSTEM_VARIABLES, "THON <inout:Int_0_1>", 21407, "THON? <out:Int_0_1>", 21408, THON_DEFAULT),
};

// Ends the process before its object is destroyed, because a process that still ran would go on
// using freed memory. An empty pointer is passed over, and the pointer is null afterwards.
template <class Process>
void killAndDelete(std::unique_ptr<Process>& process)
{
    if (process != nullptr)
        (void)OSUtil::KillProcess(process->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
    process.reset();
}

// Scales a 16-bit reading linearly to volts: 65535 gives 5.0 V and 13107 gives 1.0 V.
double channelVolts(uint8_t channel)
{
    return DiagADC::GetChannel(channel) * ADC_VOLTS / FULL_SCALE;
}

// The tag of a column valve the model takes: the default valve with at most the model's largest position
// count, its positions spread evenly over the turn. The default valve has six positions and the first
// model takes four: with the default tag that model would report an unsupported valve at every start.
std::vector<uint8_t> columnValveTag(uint8_t largestPositions)
{
    std::vector<uint8_t> image = ValveTagHandler::defaultTagImage();
    // Fields of a two-letter key, a type, a length and the value; "VI" holds six 16-bit words, the most
    // significant byte first: pressure, ports, positions, step (tenths of a degree), offset, switches.
    constexpr size_t VALUE_AT = 4;
    constexpr size_t INFO_LENGTH = 12;
    constexpr uint16_t TURN = 3600;
    // Each step skips the four header bytes and the value, so a field of length 12 moves the
    // position on by 16. The loop condition guarantees a whole header, which makes the length byte
    // at offset 3 readable.
    for (size_t at = 0; at + VALUE_AT <= image.size(); at += VALUE_AT + image[at + 3])
    {
        // The last test makes sure that the twelve value bytes lie inside the image before the
        // words are read or changed. The loop's step still runs after continue, so other fields
        // are skipped by their own length.
        if (image[at] != 'V' || image[at + 1] != 'I' || image[at + 3] != INFO_LENGTH ||
            at + VALUE_AT + INFO_LENGTH > image.size())
            continue;
        uint8_t* words = image.data() + at + VALUE_AT;
        // Bytes 4 and 5 are the third word, the positions. A smaller or equal count stays as it
        // is, and a limit of 0 leaves the image unchanged, which also keeps the division below
        // from dividing by zero.
        if ((words[4] << 8 | words[5]) > largestPositions && largestPositions != 0)
        {
            // With a limit of four the step is 3600 / 4 = 900 tenths of a degree, or 0x0384,
            // stored as 03 84. The limit fits in one byte, so the high byte of the position count
            // becomes 0.
            const auto step = static_cast<uint16_t>(TURN / largestPositions);
            words[4] = 0;
            words[5] = largestPositions;
            words[6] = static_cast<uint8_t>(step >> 8);
            words[7] = static_cast<uint8_t>(step);
        }
    }
    return image;
}
}  // namespace

FennoMain::FennoMain(const std::string& model) : AppProcess(NAME, PRIORITY, STACK_SIZE, 1)
{
    leftPeltier = std::make_unique<FennoPeltier>(FennoPeltier::Side::LEFT);
    rightPeltier = std::make_unique<FennoPeltier>(FennoPeltier::Side::RIGHT);
    setpoint = std::make_unique<FennoSetpoint>();
    temp = std::make_unique<FennoTemp>();
    fan = std::make_unique<FennoFan>();
    power = std::make_unique<FennoPower>();
    column = std::make_unique<FennoColumn>();
    columnTags = std::make_unique<ColumnTagHandler>();
    valve = std::make_unique<RotaryValve>(0, 32030, 32031, 32020, 132, 500, Rational(1, FennoDefinitions::maxSampleRate()),
                                          -1);
    valveTag = std::make_unique<ValveTagHandler>("RotaryValve", 0);
    parkade = std::make_unique<Parkade>();
    // Passes false only for a model string that begins with "P5111K". The comparison covers the
    // first six characters, so a suffix changes nothing, and a shorter or empty string counts as
    // the other model.
    FennoDefinitions::setModel(model.compare(0, 6, MODEL_B) != 0);
    diagAdc = std::make_unique<DiagADC>(std::set<uint8_t>{1, 2, 3, 4, 5, 6, 7}, false);

    // The set-up calls come before the processes run.
    valve->setEventControlParamsC(14, 32033, 32033);
    valve->setEventControlIds(32025, 32024, 32022, 32023);
    valve->setPositionClusterClientParams(22, 12, 32037, 32037);
    // The valve's cluster server ids: those of its pressure-limit cluster.
    valve->setPressureLimitClusterParams(23, 13, 32036, 32036);
    // The whole default block: its last field ends in its last byte.
    valveTagImage = columnValveTag(FennoDefinitions::feature().largestValvePositions);
    // The size is handed over as one byte, which can express an image of at most 255 bytes.
    valveTag->setAntennaParameters(0, 1, 44, 0, valveTagImage.data(), static_cast<uint8_t>(valveTagImage.size()));
    valveTag->setEventControllerParameters(32021, 32032, 32035, 32035, 15);
    columnTags->setEventParameters(32100, 32116, 32117, 32118, 32120, 25, 17, 32122, 32122);
    columnTags->setRfTagParameters(1, 1, 44);
    const FennoFeatures& features = FennoDefinitions::feature();
    // Places 0 to 3 take the flag of group C1 and places 4 to 7 that of group C2. All eight are
    // added in either case; a missing group only turns the flag to 0.
    for (int32_t place = 0; place < COLUMN_PLACES; ++place)
        columnTags->addColumn(place, (place < 4 ? features.columnGroupC1 : features.columnGroupC2) ? 1 : 0,
                              COLUMN_REAPPEARANCE);

    leakSensors = std::make_unique<LeakSensorProcess>();
    leakSensors->Start();
    // The sensor gets two functions and no pointer to this object. Both read ADC channels, so
    // diagAdc has to exist before the sensor is registered.
    leakSensors->registerSensor(new LeakSensorA1(&FennoMain::leakTemperature, &FennoMain::leakVoltage, true));

    fan->Start();
    leftPeltier->Start();
    rightPeltier->Start();
    power->Start();
    column->Start();
    columnTags->Start();
    setpoint->Start();
    temp->Start();
    parkade->Start();
    valveTag->Start();
    valve->Start();
}

// Ends the processes in the reverse order of their start, each one gone before the next is killed.
// The ADC object follows them because the Peltier stages and the leak sensor read its channels
// while they run.
FennoMain::~FennoMain()
{
    killAndDelete(valve);
    killAndDelete(valveTag);
    killAndDelete(parkade);
    killAndDelete(temp);
    killAndDelete(setpoint);
    killAndDelete(columnTags);
    killAndDelete(column);
    killAndDelete(power);
    killAndDelete(rightPeltier);
    killAndDelete(leftPeltier);
    killAndDelete(fan);
    killAndDelete(leakSensors);
    diagAdc.reset();
    doorBuffer.reset();
    // The model goes last, so the feature data stays set while processes are still ending.
    FennoDefinitions::clearModel();
}

// Uses the leak sensor's own voltage curve for the board's channel, so both temperatures rest on
// the same conversion.
double FennoMain::boardTemperature()
{
    return LeakSensorA1::voltageToValue(channelVolts(BOARD_CHANNEL));
}

// Derived, not measured: a board at 30 degrees gives a leak sensor temperature of 27.
double FennoMain::leakTemperature()
{
    return boardTemperature() - LEAK_BELOW_BOARD;
}

// Passes on a tenth of the channel's voltage, so a full-scale reading of 5.0 V becomes 0.5 V.
double FennoMain::leakVoltage()
{
    return channelVolts(LEAK_CHANNEL) / 10.0;
}

// Each signal takes exactly one path. The handle holds a door message for the length of its block,
// doorQuery returns a command to its sender, and the rest goes to the base class.
void FennoMain::sigHandler(SigBase* signal)
{
    if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        SignalHandle<CanSlaveAppDataSig> held(message);
        doorMessage(*message);
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        doorQuery(*command);
    else
        handleSystemSignal(signal);
}

// Command 0 reports an open door and 1 a closed one. The trigger goes out for every valid message,
// even when it repeats the state already held.
void FennoMain::doorMessage(const CanSlaveAppDataSig& message)
{
    // A message of another group or command comes from the bus: traced and dropped.
    if (static_cast<int8_t>(message.getGroup()) != DOOR_GROUP_SIGNED)
    {
        TRACE_FORCE_STREAM("FennoMain: invalid velto group!");
        return;
    }
    switch (message.getCommand())
    {
    case 0:
        TRACE_STREAM(doorScope, 1, "FennoDoor, door open");
        EventController::sendTrigger(551);
        // The buffer is created in initialization phase 2. Without it the trigger and the door
        // state still work and only the diagnostic line is left out.
        if (doorBuffer != nullptr)
            doorBuffer->enterString("open");
        doorOpen = true;
        break;
    case 1:
        TRACE_STREAM(doorScope, 1, "FennoDoor, door closed");
        EventController::sendTrigger(552);
        if (doorBuffer != nullptr)
            doorBuffer->enterString("closed");
        doorOpen = false;
        break;
    default:
        TRACE_FORCE_STREAM("FennoMain: invalid command!");
        break;
    }
}

// Reply code 0 goes with acknowledge 1, an unknown token gets 503 with acknowledge 0. The command
// returns to its sender on both paths.
void FennoMain::doorQuery(TotabSignal& command)
{
    int32_t reply = 0;
    if (command.getToken() == TOKEN_DOOR)
    {
        // A model without a door sensor answers "unknown", whatever doorOpen holds.
        const char* state = !FennoDefinitions::feature().doorSensor ? "unknown" : doorOpen ? "open" : "closed";
        (void)command.setStr(state, 0, 0);
    }
    else
        reply = REPLY_UNKNOWN;
    command.setReplyCode(reply);
    command.setAck(reply == 0 ? 1 : 0);
    command.ReturnToSender();
}

// Does this process's own work for the phase first, then passes the signal to the base class in
// every phase, also in those without a case here.
void FennoMain::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        BoardTemperature::registerSource(&FennoMain::boardTemperature);
        break;
    case 2:
        initPhase2(*signal);
        break;
    // These triggers come three phases after defineFennoEvents has run, so the event controller
    // has been sent the definitions before the first trigger for an installed column group or door
    // sensor.
    case 5:
    {
        const FennoFeatures& features = FennoDefinitions::feature();
        if (features.columnGroupC1)
            EventController::sendTrigger(576);
        if (features.columnGroupC2)
            EventController::sendTrigger(577);
        if (features.doorSensor)
            EventController::sendTrigger(557);
        break;
    }
    case 6:
        // The program goes to the parser as an instruction without an answer. By now phase 2 has
        // registered the syntax lists and parameters above.
        InstructionSignal::sendUnanswered(signal->getPid("Parser"), fennoSequencerProgram());
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void FennoMain::initPhase2(InitSignal& signal)
{
    defineFennoEvents(signal.getPid(EVENT_CONTROLLER));
    Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
    // Registered under the event controller's name, not this process's own. DefaultDeInitHandler
    // has to use the same name to remove them.
    for (const ParameterDescription& parameter : PARAMETERS)
        ParameterHandler::registerParameter(&parameter, EVENT_CONTROLLER, nullptr, false, -1);
    (void)DiagADC::registerCommands();
    OSUtil::Send(new DefineMaxTTEntriesSig(TIME_TABLE_LINES), signal.getPid("TimeTable"));
    // Announces this process to the CAN proxy as the receiver for the door's group; doorMessage
    // checks the group again on arrival.
    OSUtil::Send(new CanSlaveAppRegSig(GetPid(), DOOR_GROUP), signal.getPid("CanSlaveProxy"));
    FennoDefinitions::registerRawDataSources(signal.getPid("RawDataManagerProcess"),
                                             signal.getPid("RawDataTimerProcess"));
    CanSlaveSimulator::Register(new FennoSimulator);
    doorBuffer = std::make_unique<DiagBuffer>("DOOR", "%s", 0, 20, 0, 4);
    doorBuffer->enterString("DoorState");
}

// Phase 5 takes back the parameters and raw-data sources registered in initPhase2. A parameter is
// found again by its address, the token of its first row and the process name.
void FennoMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
    {
        for (const ParameterDescription& parameter : PARAMETERS)
            ParameterHandler::unregisterParameter(&parameter, parameter.rows[0].token, EVENT_CONTROLLER);
        FennoDefinitions::unregisterRawDataSources();
    }
    AppProcess::DefaultDeInitHandler(signal);
}

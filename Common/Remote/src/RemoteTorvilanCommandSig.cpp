/*
 * Carries a command to one piece of hardware, or the reply to it, in a layout that depends on the
 * command and then on the hardware. SerializeData and toString make the same kind of choice
 * between the module, the SSV, the pump and the valve parameters, so a new command or hardware
 * code has to be considered in both. The setters fill the parameter groups without touching the
 * command or hardware code. The name tables turn codes into text for toString.
 */
#include "RemoteTorvilanCommandSig.h"

#include "RemoteFieldCodec.h"
#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteTorvilanCommandSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "RemoteTorvilanCommandSig")

using RemoteFieldCodec::CodeName;

namespace
{
// Shared with the event signal, which gets its hardware names through hardwareNameOf.
constexpr CodeName HARDWARE_NAMES[] = {{RemoteTorvilanCommandSig::SSV, "SSV"},
                                       {RemoteTorvilanCommandSig::PMP, "PMP"},
                                       {RemoteTorvilanCommandSig::VLV_1, "VLV_1"},
                                       {RemoteTorvilanCommandSig::VLV_2, "VLV_2"}};

// A new command code needs a row here to be shown by its name.
constexpr CodeName COMMAND_NAMES[] = {{RemoteTorvilanCommandSig::LOCK, "LOCK"},
                                      {RemoteTorvilanCommandSig::UNLOCK, "UNLOCK"},
                                      {RemoteTorvilanCommandSig::INIT, "INIT"},
                                      {RemoteTorvilanCommandSig::SWITCH, "SWITCH"},
                                      {RemoteTorvilanCommandSig::PURGE_VOL, "PURGE_VOL"},
                                      {RemoteTorvilanCommandSig::PURGE_TIME, "PURGE_TIME"},
                                      {RemoteTorvilanCommandSig::ABORT, "ABORT"},
                                      {RemoteTorvilanCommandSig::OFF, "OFF"},
                                      {RemoteTorvilanCommandSig::CLER, "CLER"}};

constexpr CodeName REPLY_NAMES[] = {{RemoteTorvilanCommandSig::OK, "OK"},
                                    {RemoteTorvilanCommandSig::ERR_NOT_PRESENT, "ERR_NOT_PRESENT"},
                                    {RemoteTorvilanCommandSig::ERR_LOCKED, "ERR_LOCKED"},
                                    {RemoteTorvilanCommandSig::ERR_NOT_LOCKED, "ERR_NOT_LOCKED"},
                                    {RemoteTorvilanCommandSig::ERR_BUSY, "ERR_BUSY"},
                                    {RemoteTorvilanCommandSig::ERR_INVALID_DATA, "ERR_INVALID_DATA"},
                                    {RemoteTorvilanCommandSig::ERR_LEAK, "ERR_LEAK"},
                                    {RemoteTorvilanCommandSig::ERR_FAN, "ERR_FAN"},
                                    {RemoteTorvilanCommandSig::ERR_SHUTDOWN, "ERR_SHUTDOWN"},
                                    {RemoteTorvilanCommandSig::SSV_NOT_PRESENT, "SSV_NOT_PRESENT"},
                                    {RemoteTorvilanCommandSig::PMP_DRAW_ERROR, "PMP_DRAW_ERROR"},
                                    {RemoteTorvilanCommandSig::PMP_EJECT_ERROR, "PMP_EJECT_ERROR"},
                                    {RemoteTorvilanCommandSig::PMP_INIT_ERROR, "PMP_INIT_ERROR"},
                                    {RemoteTorvilanCommandSig::VLV_UNINITIALIZED, "VLV_UNINITIALIZED"},
                                    {RemoteTorvilanCommandSig::VLV_ENCODER_INDEX, "VLV_ENCODER_INDEX"},
                                    {RemoteTorvilanCommandSig::VLV_ENCODER_SIGNAL, "VLV_ENCODER_SIGNAL"},
                                    {RemoteTorvilanCommandSig::VLV_MOTOR, "VLV_MOTOR"},
                                    {RemoteTorvilanCommandSig::VLV_HARDWARE, "VLV_HARDWARE"}};

// The module id's separator between product and serial number.
constexpr size_t SERIAL_NUMBER_OFFSET = RemoteTorvilanCommandSig::PRODUCT_NUMBER_WIDTH + 1;
}  // namespace

// Lets the signal factory create an empty object; the wrapper's socket number starts at 0.
RemoteTorvilanCommandSig::RemoteTorvilanCommandSig() : RemoteWrapperSig(WRAPPER_COMMAND, 0) {}

RemoteTorvilanCommandSig::RemoteTorvilanCommandSig(uint16_t hardware, uint16_t command)
    : RemoteWrapperSig(WRAPPER_COMMAND, 0), hardware(hardware), command(command)
{
}

// The bytes are the command, the hardware, the reply and then the parameters that fit them. A lock
// carries the module, an unlock nothing more, and for the other commands the hardware decides.
// With PMP, for example, INIT takes three words and three parameters of 2 bytes each, 12 bytes in
// all.
void RemoteTorvilanCommandSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    // The command has to come first, because the checks below use it to decide which fields
    // follow.
    serializeU16(command, mode, cursor, remaining);
    // CLER consists of the command word alone, so neither hardware nor reply is on the wire.
    if (command == CLER)
        return;
    serializeU16(hardware, mode, cursor, remaining);
    serializeU16(reply, mode, cursor, remaining);
    if (command == LOCK)
    {
        // Both numbers take their full fixed width, so the serial number's place does not depend
        // on the product number's length.
        RemoteFieldCodec::serializeChars(productNumber, PRODUCT_NUMBER_WIDTH, mode, cursor, remaining);
        RemoteFieldCodec::serializeChars(serialNumber, SERIAL_NUMBER_WIDTH, mode, cursor, remaining);
        return;
    }
    if (command == UNLOCK)
        return;
    // The hardware has been serialized above, so its value can choose the parameters here.
    switch (hardware)
    {
    case SSV:
        serializeU16(ssvNumber, mode, cursor, remaining);
        serializeU16(ssvChannel, mode, cursor, remaining);
        break;
    case PMP:
        serializeU16(volume, mode, cursor, remaining);
        serializeU16(time, mode, cursor, remaining);
        serializeU16(flow, mode, cursor, remaining);
        break;
    // Both valves share the one position field; the hardware code tells them apart.
    case VLV_1:
    case VLV_2:
        serializeU16(position, mode, cursor, remaining);
        break;
    // An unlisted hardware code ends the data after the reply word.
    default:
        break;
    }
}

// Splits the module id by position and not by searching for a separator: the serial number starts
// one character after the product number's width, whatever that skipped character is.
void RemoteTorvilanCommandSig::setModule(const std::string& moduleId)
{
    RemoteFieldCodec::copyToField(productNumber, PRODUCT_NUMBER_WIDTH, moduleId);
    // An id too short to hold a serial number gives an empty one. The size test also keeps substr
    // from throwing when the offset lies beyond the end of the id.
    RemoteFieldCodec::copyToField(serialNumber, SERIAL_NUMBER_WIDTH,
                                  moduleId.size() > SERIAL_NUMBER_OFFSET ? moduleId.substr(SERIAL_NUMBER_OFFSET)
                                                                         : std::string());
}

// The ":" is added even when a number is empty, so two empty numbers give ":".
std::string RemoteTorvilanCommandSig::getModule() const
{
    return RemoteFieldCodec::textOfField(productNumber, PRODUCT_NUMBER_WIDTH) + ":" +
           RemoteFieldCodec::textOfField(serialNumber, SERIAL_NUMBER_WIDTH);
}

void RemoteTorvilanCommandSig::getSSV(uint16_t& number, uint16_t& channel) const
{
    number = ssvNumber;
    channel = ssvChannel;
}

// The pair is sent only while the hardware is SSV and the command is one that carries parameters;
// setting it does not select the hardware.
void RemoteTorvilanCommandSig::setSSV(uint16_t number, uint16_t channel)
{
    ssvNumber = number;
    ssvChannel = channel;
}

void RemoteTorvilanCommandSig::getPump(uint16_t& volumeValue, uint16_t& timeValue, uint16_t& flowValue) const
{
    volumeValue = volume;
    timeValue = time;
    flowValue = flow;
}

// The values are stored without a range check and go out in the same order: volume, time, flow.
void RemoteTorvilanCommandSig::setPump(uint16_t volumeValue, uint16_t timeValue, uint16_t flowValue)
{
    volume = volumeValue;
    time = timeValue;
    flow = flowValue;
}

std::string RemoteTorvilanCommandSig::commandName() const { return RemoteFieldCodec::nameOf(COMMAND_NAMES, command); }

std::string RemoteTorvilanCommandSig::hardwareName() const { return hardwareNameOf(hardware); }

std::string RemoteTorvilanCommandSig::replyName() const { return RemoteFieldCodec::nameOf(REPLY_NAMES, reply); }

// Needs no object, so other signals that hold a hardware code can name it too.
std::string RemoteTorvilanCommandSig::hardwareNameOf(uint16_t code)
{
    return RemoteFieldCodec::nameOf(HARDWARE_NAMES, code);
}

// Gives the values 0 and 1 their names and prints others as numbers: number 1 with channel 0 gives
// "SSV_B SSV_0", number 3 with channel 2 gives "3 2".
std::string RemoteTorvilanCommandSig::ssvText() const
{
    std::string text = ssvNumber == 0 ? "SSV_A " : ssvNumber == 1 ? "SSV_B " : std::to_string(ssvNumber) + " ";
    text += ssvChannel == 0 ? "SSV_0" : ssvChannel == 1 ? "SSV_1" : std::to_string(ssvChannel);
    return text;
}

std::string RemoteTorvilanCommandSig::toString() const
{
    std::string text = "command " + commandName();
    // Relies on the numeric order of the command codes: a code above OFF is shown by its name
    // alone, without hardware and reply.
    if (command > OFF)
        return text;
    text += " for hardware " + hardwareName() + " with reply " + replyName();
    if (command == LOCK)
        return text + " module " + getModule();
    if (command == UNLOCK)
        return text;
    // Reached by commands other than lock and unlock, as in SerializeData, so the text shows the
    // parameters that such a command carries.
    switch (hardware)
    {
    case SSV:
        return text + " parameters " + ssvText();
    case PMP:
        return text + " volume " + std::to_string(volume) + " time " + std::to_string(time) + " flow " +
               std::to_string(flow);
    case VLV_1:
    case VLV_2:
        return text + " position " + std::to_string(getPosition());
    default:
        return text;
    }
}

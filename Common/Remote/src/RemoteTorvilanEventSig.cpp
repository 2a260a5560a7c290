/*
 * Carries an event from the hardware, with fields that depend on the event code. Each constructor
 * with arguments serves one group of events and stops the program through checkEvent when given
 * another, so the fields that SerializeData sends have been set. SerializeData and toString branch
 * on the same codes and have to be changed together.
 */
#include "RemoteTorvilanEventSig.h"

#include "Assertion.h"
#include "RemoteFieldCodec.h"
#include "RemoteMessageKind.h"
#include "RemoteTorvilanCommandSig.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteTorvilanEventSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "RemoteTorvilanEventSig")

namespace
{
constexpr RemoteFieldCodec::CodeName EVENT_NAMES[] = {
    {RemoteTorvilanEventSig::EV_LEAK, "EV_LEAK"},
    {RemoteTorvilanEventSig::EV_FAN_FAILED, "EV_FAN_FAILED"},
    {RemoteTorvilanEventSig::EV_SSV_OVERCURRENT, "EV_SSV_OVERCURRENT"},
    {RemoteTorvilanEventSig::EV_CONFIG, "EV_CONFIG"},
    {RemoteTorvilanEventSig::EV_LOCK, "EV_LOCK"}};
}  // namespace

// Creates the empty object that the signal factory hands out; no event is checked here.
RemoteTorvilanEventSig::RemoteTorvilanEventSig() : RemoteWrapperSig(WRAPPER_EVENT, 0) {}

// For the one event that has no further fields.
RemoteTorvilanEventSig::RemoteTorvilanEventSig(uint16_t event) : RemoteWrapperSig(WRAPPER_EVENT, 0), event(event)
{
    checkEvent(event == EV_SSV_OVERCURRENT);
}

// The flag is stored as 1 or 0 because it travels as a 16-bit word.
RemoteTorvilanEventSig::RemoteTorvilanEventSig(uint16_t event, bool error)
    : RemoteWrapperSig(WRAPPER_EVENT, 0), event(event), error(error ? 1 : 0)
{
    checkEvent(event == EV_LEAK || event == EV_FAN_FAILED);
}

RemoteTorvilanEventSig::RemoteTorvilanEventSig(uint16_t event, uint16_t hardware, bool locked)
    : RemoteWrapperSig(WRAPPER_EVENT, 0), event(event), hardware(hardware), locked(locked ? 1 : 0)
{
    checkEvent(event == EV_LOCK);
}

RemoteTorvilanEventSig::RemoteTorvilanEventSig(uint16_t event, uint16_t hardware, bool locked, bool present,
                                               const std::string& configText)
    : RemoteWrapperSig(WRAPPER_EVENT, 0), event(event), hardware(hardware), locked(locked ? 1 : 0),
      present(present ? 1 : 0)
{
    checkEvent(event == EV_CONFIG);
    // The text goes into a field of fixed width, which is sent whole.
    RemoteFieldCodec::copyToField(text, TEXT_WIDTH, configText);
}

// Runs in the constructor body, after the members have been set, and panics on an event that does
// not belong to that constructor.
void RemoteTorvilanEventSig::checkEvent(bool accepted)
{
    if (!accepted)
        PANIC("unexpected event");
}

// An overcurrent event takes 2 bytes, a leak or fan event 4, and a lock event 6. A configuration
// event takes 8 bytes and then the text field.
void RemoteTorvilanEventSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    // The event code goes first, since the checks after it choose the remaining fields.
    serializeU16(event, mode, cursor, remaining);
    if (event == EV_LEAK || event == EV_FAN_FAILED)
        serializeU16(error, mode, cursor, remaining);
    // Both events begin with the same two fields; the configuration event adds its own after them.
    if (event == EV_CONFIG || event == EV_LOCK)
    {
        serializeU16(hardware, mode, cursor, remaining);
        serializeI16(locked, mode, cursor, remaining);
    }
    if (event == EV_CONFIG)
    {
        serializeI16(present, mode, cursor, remaining);
        RemoteFieldCodec::serializeChars(text, TEXT_WIDTH, mode, cursor, remaining);
    }
}

std::string RemoteTorvilanEventSig::getText() const { return RemoteFieldCodec::textOfField(text, TEXT_WIDTH); }

std::string RemoteTorvilanEventSig::eventName() const { return RemoteFieldCodec::nameOf(EVENT_NAMES, event); }

std::string RemoteTorvilanEventSig::toString() const
{
    std::string line = "event " + eventName();
    switch (event)
    {
    case EV_LEAK:
    case EV_FAN_FAILED:
        return line + " " + (getError() ? " ERROR" : " OK");
    case EV_CONFIG:
    case EV_LOCK:
        line += " from hardware " + RemoteTorvilanCommandSig::hardwareNameOf(hardware) +
                (getLocked() ? " LOCKED" : " NOT LOCKED");
        // The lock event ends here because it carries neither the present flag nor a text.
        if (event == EV_LOCK)
            return line;
        return line + (getPresent() ? " PRESENT" : " NOT PRESENT") + " " + getText();
    // Covers the overcurrent event as well as unlisted codes, where the event name is all there is
    // to show.
    default:
        return line;
    }
}

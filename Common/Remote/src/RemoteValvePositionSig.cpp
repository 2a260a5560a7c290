/*
 * Defines an event signal with an event number and a position, and turns event numbers into names.
 */
#include "RemoteValvePositionSig.h"

#include <iterator>

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteValvePositionSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "RemoteValvePositionSig")

namespace
{
// Indexed by the event number.
constexpr const char* EVENT_NAMES[] = {
    "RS_EV_PREPARE_SWITCH",      "RS_EV_SWITCH_READY",     "RS_EV_REQUEST_SWITCH",      "RS_EV_SWITCH_DONE",
    "RS_EV_ABORT_SWITCH",        "RS_EV_SWITCH_ERROR",     "RS_EV_PREPARE_SWITCH_PATH", "RS_EV_SWITCH_PATH_READY",
    "RS_EV_REQUEST_SWITCH_PATH", "RS_EV_SWITCH_PATH_DONE", "RS_EV_ABORT_SWITCH_PATH",   "RS_EV_SWITCH_PATH_ERROR"};
}  // namespace

RemoteValvePositionSig::RemoteValvePositionSig() : RemoteWrapperSig(WRAPPER_EVENT, 0) {}

void RemoteValvePositionSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The base call adds no bytes; the data is two 32-bit values, the event first.
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    serializeI32(event, mode, cursor, remaining);
    serializeI32(position, mode, cursor, remaining);
}

const char* RemoteValvePositionSig::eventName(int32_t event)
{
    // The table has 12 names, so 0 to 11 are valid: 3 gives "RS_EV_SWITCH_DONE", while -1 and 12
    // give the unknown name. This check keeps the index inside the table.
    if (event < 0 || event >= static_cast<int32_t>(std::size(EVENT_NAMES)))
        return "RS_EV_UNKNOWN";
    return EVENT_NAMES[event];
}

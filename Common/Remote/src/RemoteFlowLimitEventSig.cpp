/*
 * Defines a flow limit event as a plain signal and as a WRAPPER_EVENT wrapper over the same two
 * fields, and gives both classes their run-time type. Each classType holds a static built on its
 * first call; classId, isKindOf and getType all go through it. In the library form the plain
 * signal is registered with a class id and a creating function, otherwise by name alone.
 */
#include "RemoteFlowLimitEventSig.h"

#include "LibraryForm.h"
#include "RemoteFieldCodec.h"
#include "RemoteMessageKind.h"
#include "SignalType.h"

// The typing of both classes is written out here, since their registrations differ between the
// program and the shared library.
const SignalType& RemoteFlowLimitEventSig::classType()
{
    // This is no template, so both branches must compile although only one is used.
    if constexpr (LIBRARY_FORM)
    {
        static SignalType type(SignalType::KIND_SIGNAL, LIBRARY_CLASS_ID, "RemoteFlowLimitEventSig",
                               &newTypedObject<RemoteFlowLimitEventSig>);
        return type;
    }
    else
    {
        static SignalType type(SignalType::KIND_SIGNAL, "RemoteFlowLimitEventSig");
        return type;
    }
}
uint32_t RemoteFlowLimitEventSig::classId() { return classType().getClassId(); }
// Tests this class first and then climbs the bases, so an id that RemoteSig accepts also fits.
bool RemoteFlowLimitEventSig::isKindOf(uint32_t id) const { return id == classId() || RemoteSig::isKindOf(id); }
const SignalType& RemoteFlowLimitEventSig::getType() const { return classType(); }

const SignalType& RemoteFlowLimitEventWrapperSig::classType()
{
    static SignalType type(SignalType::KIND_SIGNAL, "RemoteFlowLimitEventWrapperSig");
    return type;
}
uint32_t RemoteFlowLimitEventWrapperSig::classId() { return classType().getClassId(); }
bool RemoteFlowLimitEventWrapperSig::isKindOf(uint32_t id) const
{
    return id == classId() || RemoteWrapperSig::isKindOf(id);
}
const SignalType& RemoteFlowLimitEventWrapperSig::getType() const { return classType(); }

namespace
{
// Registered before main, as every typed class; the wrapper only where it exists.
[[maybe_unused]] const SignalType& plainRegistered = RemoteFlowLimitEventSig::classType();
// Only the chosen arm is evaluated, so in the library form the wrapper's classType is not called
// here.
[[maybe_unused]] const SignalType* const wrapperRegistered =
    LIBRARY_FORM ? nullptr : &RemoteFlowLimitEventWrapperSig::classType();
}  // namespace

void RemoteFlowLimitEventFields::serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The event goes first, then the limit as its 64-bit pattern.
    SerializeBase::serializeU32(event, mode, cursor, remaining);
    RemoteFieldCodec::serializeF64(flowLimit, mode, cursor, remaining);
}

RemoteFlowLimitEventSig::RemoteFlowLimitEventSig(uint16_t socketId, uint32_t event, double flowLimit)
    : RemoteFieldsSig(RemoteFlowLimitEventFields{event, flowLimit}, socketId)
{
}

RemoteFlowLimitEventWrapperSig::RemoteFlowLimitEventWrapperSig(uint16_t socketId, uint32_t event, double flowLimit)
    : RemoteFieldsSig(RemoteFlowLimitEventFields{event, flowLimit}, WRAPPER_EVENT, socketId)
{
}

#include "FCClusterRemoteSig.h"

#include <string>

#include "Assertion.h"
#include "SignalType.h"
#include "TraceForced.h"

TYPED_OBJECT_DEFINE(FCClusterRemoteSig, RemoteSig, SignalType::KIND_SIGNAL, FCClusterRemoteSig::CLASS_ID,
                    "FCClusterRemoteSig", &newTypedObject<FCClusterRemoteSig>)

FCClusterRemoteSig::FCClusterRemoteSig(int32_t newType) : type(newType) {}

void FCClusterRemoteSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteSig::SerializeData(mode, cursor, remaining);
    serializeI32(type, mode, cursor, remaining);
    if (mode != SerializeBase::MODE_SIZE && SerializeBase::failed(cursor))
        return;
    if (type != CLUSTER_EVENT)
    {
        const std::string text = "FCClusterCommandSig::SerializeData(): unknown type " + std::to_string(type);
        // A peer's signal is outside input: traced, and the read fails as for a short signal, so that
        // no signal of a type without a form is passed on.
        if (mode == SerializeBase::MODE_READ && SerializeBase::readingFromOutside())
        {
            TRACE_FORCE_STREAM(text);
            SerializeBase::failPass(text, cursor, remaining);
        }
        else
            PANIC(text.c_str());
        return;
    }
    serializeI32(event, mode, cursor, remaining);
    serializeI32(param1, mode, cursor, remaining);
}

void FCClusterRemoteSig::setEvent(int32_t newEvent, int32_t newParam1)
{
    event = newEvent;
    param1 = newParam1;
    type = CLUSTER_EVENT;
}

void FCClusterRemoteSig::getEvent(int32_t& eventOut, int32_t& param1Out) const
{
    eventOut = event;
    param1Out = param1;
}

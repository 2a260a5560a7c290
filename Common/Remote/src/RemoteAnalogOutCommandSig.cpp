#include "RemoteAnalogOutCommandSig.h"

#include "RemoteFieldCodec.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteAnalogOutCommandSig, RemoteSig, SignalType::KIND_SIGNAL, RemoteAnalogOutCommandSig::CLASS_ID,
                    "RemoteAnalogOutCommandSig", &newTypedObject<RemoteAnalogOutCommandSig>)

RemoteAnalogOutCommandSig::RemoteAnalogOutCommandSig() = default;

void RemoteAnalogOutCommandSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteSig::SerializeData(mode, cursor, remaining);
    serializeU8(channel, mode, cursor, remaining);
    serializeBool(active, mode, cursor, remaining);
    scale.SerializeData(mode, cursor, remaining);
    serializeU8(outputMode, mode, cursor, remaining);
    RemoteFieldCodec::serializeF64(value0, mode, cursor, remaining);
    RemoteFieldCodec::serializeF64(value1, mode, cursor, remaining);
}

void RemoteAnalogOutCommandSig::getValues(double& first, double& second) const
{
    first = value0;
    second = value1;
}

void RemoteAnalogOutCommandSig::setValues(double first, double second)
{
    value0 = first;
    value1 = second;
}

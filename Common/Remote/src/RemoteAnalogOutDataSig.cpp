#include "RemoteAnalogOutDataSig.h"

#include <algorithm>

#include "Assertion.h"
#include "SignalType.h"
#include "TraceForced.h"

TYPED_OBJECT_DEFINE(RemoteAnalogOutDataSig, RemoteSig, SignalType::KIND_SIGNAL, RemoteAnalogOutDataSig::CLASS_ID,
                    "RemoteAnalogOutDataSig", &newTypedObject<RemoteAnalogOutDataSig>)

namespace
{
// One value as its three low bytes, most significant first.
void serializeValue(uint32_t& value, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    uint8_t bytes[3] = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value)};
    for (uint8_t& byte : bytes)
        SerializeBase::serializeU8(byte, mode, cursor, remaining);
    if (mode == SerializeBase::MODE_READ)
        value = (static_cast<uint32_t>(bytes[0]) << 16) | (static_cast<uint32_t>(bytes[1]) << 8) | bytes[2];
}
}  // namespace

RemoteAnalogOutDataSig::RemoteAnalogOutDataSig() = default;

void RemoteAnalogOutDataSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    if (mode != MODE_SIZE && mode != MODE_READ && mode != MODE_WRITE)
    {
        PANIC("unexpected mode");
        return;
    }
    RemoteSig::SerializeData(mode, cursor, remaining);
    if (mode == MODE_READ)
    {
        uint8_t count = 0;
        serializeU8(count, mode, cursor, remaining);
        for (uint32_t i = 0; i < count && !failed(cursor); ++i)
        {
            uint32_t value = 0;
            serializeValue(value, mode, cursor, remaining);
            if (!failed(cursor))
                values.push_back(value);
        }
        return;
    }
    uint8_t count = static_cast<uint8_t>(std::min<size_t>(values.size(), MAX_VALUES));
    if (mode == MODE_WRITE && values.size() > MAX_VALUES)
        TRACE_FORCE_STREAM("RemoteAnalogOutDataSig::SerializeData(): " << values.size() << " values, only the first "
                                                                       << MAX_VALUES << " are sent");
    serializeU8(count, mode, cursor, remaining);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t value = values[i];
        serializeValue(value, mode, cursor, remaining);
    }
}

#include "RemoteAnalogOutListSig.h"

#include <algorithm>

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteAnalogOutListSig, RemoteSig, SignalType::KIND_SIGNAL, RemoteAnalogOutListSig::CLASS_ID,
                    "RemoteAnalogOutListSig", &newTypedObject<RemoteAnalogOutListSig>)

namespace
{
// The list's entry, or the default when the list is shorter.
template <class Value>
Value entryOf(const std::vector<Value>& list, uint32_t index)
{
    return index < list.size() ? list[index] : Value();
}
}  // namespace

RemoteAnalogOutListSig::RemoteAnalogOutListSig() = default;

RemoteAnalogOutListSig::~RemoteAnalogOutListSig() = default;

void RemoteAnalogOutListSig::Entry::serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeU8(channelId, mode, cursor, remaining);
    serializeString(text1, mode, cursor, remaining);
    serializeString(text2, mode, cursor, remaining);
    serializeFixedPoint(number1, mode, cursor, remaining);
    serializeFixedPoint(number2, mode, cursor, remaining);
    serializeFixedPoint(number3, mode, cursor, remaining);
}

void RemoteAnalogOutListSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteSig::SerializeData(mode, cursor, remaining);
    if (mode == MODE_READ)
    {
        uint32_t count = 0;
        serializeU32(count, mode, cursor, remaining);
        // Each entry is read whole before it is kept; a count beyond the stream ends at the first
        // entry that the stream cannot hold, having failed the pass.
        for (uint32_t i = 0; i < count && !failed(cursor); ++i)
        {
            Entry entry;
            entry.serialize(mode, cursor, remaining);
            if (!failed(cursor))
                append(entry);
        }
        return;
    }
    uint32_t count = entryCount();
    serializeU32(count, mode, cursor, remaining);
    for (uint32_t i = 0; i < count; ++i)
    {
        Entry entry = entryAt(i);
        entry.serialize(mode, cursor, remaining);
    }
}

uint32_t RemoteAnalogOutListSig::entryCount() const
{
    return static_cast<uint32_t>(
        std::max({channelIds.size(), texts1.size(), texts2.size(), numbers1.size(), numbers2.size(), numbers3.size()}));
}

RemoteAnalogOutListSig::Entry RemoteAnalogOutListSig::entryAt(uint32_t index) const
{
    return {entryOf(channelIds, index), entryOf(texts1, index),   entryOf(texts2, index),
            entryOf(numbers1, index),   entryOf(numbers2, index), entryOf(numbers3, index)};
}

void RemoteAnalogOutListSig::append(const Entry& entry)
{
    channelIds.push_back(entry.channelId);
    texts1.push_back(entry.text1);
    texts2.push_back(entry.text2);
    numbers1.push_back(entry.number1);
    numbers2.push_back(entry.number2);
    numbers3.push_back(entry.number3);
}

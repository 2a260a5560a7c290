#include "ReStoStorageMessage.h"

#include "ReStoByteOrder.h"
#include "SigPlain.h"

#include <array>

SigPlain* ReStoStorageMessage::New(uint16_t size, std::initializer_list<uint32_t> words)
{
    std::array<uint8_t, EXAMINE_REPLY_SIZE> bytes{};
    if (words.size() * 4 > size || size > bytes.size())
        return nullptr;
    uint8_t* cursor = bytes.data();
    for (uint32_t word : words)
    {
        ReStoByteOrder::PutLittleU32(cursor, word);
        cursor += 4;
    }
    auto* message = new SigPlain(size);
    if (!message->setData(0, bytes.data(), size))
    {
        message->free();
        return nullptr;
    }
    return message;
}

bool ReStoStorageMessage::GetWord(const SigPlain& message, unsigned index, uint32_t& value)
{
    uint8_t bytes[4];
    if (!message.getData(bytes, static_cast<uint16_t>(index * 4), 4))
        return false;
    value = ReStoByteOrder::GetLittleU32(bytes);
    return true;
}

bool ReStoStorageMessage::SetWord(SigPlain& message, unsigned index, uint32_t value)
{
    uint8_t bytes[4];
    ReStoByteOrder::PutLittleU32(bytes, value);
    return message.setData(static_cast<uint16_t>(index * 4), bytes, 4);
}

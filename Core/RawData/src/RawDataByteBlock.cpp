#include "RawDataByteBlock.h"

#include "SerializeBase.h"

void SerializeByteBlock(std::vector<uint8_t>& bytes, int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    int32_t length = static_cast<int32_t>(bytes.size());
    SerializeBase::serializeI32(length, mode, cursor, remaining);
    if (mode == SerializeBase::MODE_READ)
    {
        bytes.clear();
        // Each byte read counts off the stream, so a length beyond it ends the loop with a failed pass.
        for (int32_t i = 0; i < length && !SerializeBase::failed(cursor); ++i)
        {
            uint8_t byte = 0;
            SerializeBase::serializeU8(byte, mode, cursor, remaining);
            bytes.push_back(byte);
        }
        return;
    }
    for (uint8_t& byte : bytes)
        SerializeBase::serializeU8(byte, mode, cursor, remaining);
}

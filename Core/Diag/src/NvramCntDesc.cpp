#include "NvramCntDesc.h"

#include "NVRAMHandler.h"

namespace
{
constexpr uint32_t BLOCK_SIZE = 12;

void toBytes(int32_t value, uint8_t* bytes)
{
    for (int index = 0; index < 4; ++index)
        bytes[index] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * index));
}

int32_t fromBytes(const uint8_t* bytes)
{
    uint32_t value = 0;
    for (int index = 3; index >= 0; --index)
        value = (value << 8) | bytes[index];
    return static_cast<int32_t>(value);
}
}  // namespace

NvramCntDesc::NvramCntDesc(const std::string& name, int32_t kind, int32_t history, int32_t eventNumber,
                           int32_t cookie, int32_t ownerPid)
    : CntDesc(name, kind, history, eventNumber, cookie, ownerPid)
{
    if (!NVRAMHandler::exists())
        return;
    handler = NVRAMHandler::instanceForCore();
    handle = handler->allocate(name + "NV", BLOCK_SIZE, nullptr, NVRAMHandler::CLASS_PERIODIC);
}

void NvramCntDesc::writeBlock()
{
    if (handler == nullptr)
        return;
    uint8_t bytes[BLOCK_SIZE];
    toBytes(value, bytes);
    toBytes(total, bytes + 4);
    toBytes(limit, bytes + 8);
    // A block the memory refuses keeps its old bytes; the numbers stay in RAM.
    (void)handler->write(handle, bytes, BLOCK_SIZE);
}

void NvramCntDesc::reload()
{
    uint8_t bytes[BLOCK_SIZE] = {};
    if (handler == nullptr || !handler->read(handle, bytes, BLOCK_SIZE))
        return;
    value = fromBytes(bytes);
    total = fromBytes(bytes + 4);
    limit = fromBytes(bytes + 8);
}

void NvramCntDesc::init()
{
    reload();
    announceLimit(value);
    report();
}

void NvramCntDesc::add(int32_t n)
{
    CntDesc::add(n);
    writeBlock();
}

void NvramCntDesc::setTotal(int32_t n)
{
    CntDesc::setTotal(n);
    writeBlock();
}

void NvramCntDesc::setValue(int32_t n)
{
    CntDesc::setValue(n);
    writeBlock();
}

void NvramCntDesc::setLimit(int32_t n)
{
    CntDesc::setLimit(n);
    writeBlock();
}

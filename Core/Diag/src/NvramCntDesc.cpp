#include "NvramCntDesc.h"

#include "DiagBytes.h"
#include "NVRAMHandler.h"

namespace
{
constexpr uint32_t BLOCK_SIZE = 12;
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
    DiagBytes::putSigned(value, bytes);
    DiagBytes::putSigned(total, bytes + 4);
    DiagBytes::putSigned(limit, bytes + 8);
    // A block the memory refuses keeps its old bytes; the numbers stay in RAM.
    (void)handler->write(handle, bytes, BLOCK_SIZE);
}

void NvramCntDesc::reload()
{
    uint8_t bytes[BLOCK_SIZE] = {};
    if (handler == nullptr || !handler->read(handle, bytes, BLOCK_SIZE))
        return;
    value = DiagBytes::getSigned(bytes);
    total = DiagBytes::getSigned(bytes + 4);
    limit = DiagBytes::getSigned(bytes + 8);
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

#include "RFTagBackup.h"

#include "Assertion.h"
#include "NVRAMHandler.h"
#include "OSUtilClock.h"

#include <algorithm>

namespace
{
NVRAMHandler* HandlerOf(int32_t block) { return NVRAMHandler::exists(block) ? NVRAMHandler::instanceForCore(block) : nullptr; }
}  // namespace

RFTagBackup::RFTagBackup(int32_t block, int32_t size) : block(block), size(size)
{
    if (size > MAX_SIZE || size < 0)
    {
        PANIC("RFTagBackup, invalid backup size!");
        this->size = 0;
    }
}

void RFTagBackup::Allocate(const std::string& name)
{
    NVRAMHandler* handler = HandlerOf(block);
    if (size == 0 || handler == nullptr)
        return;
    const int32_t pieces = (size + PIECE_SIZE - 1) / PIECE_SIZE;
    for (int32_t i = 0; i < pieces; ++i)
    {
        const std::string pieceName = pieces == 1 ? name + "Backup" : name + "Backup_" + std::to_string(i + 1);
        const auto bytes = static_cast<uint32_t>(std::min(PIECE_SIZE, size - i * PIECE_SIZE));
        handles[i] = handler->allocate(pieceName, bytes, nullptr, NVRAMHandler::CLASS_POWER_FAIL);
    }
}

template <typename Move>
bool RFTagBackup::Each(int32_t length, Move move) const
{
    NVRAMHandler* handler = HandlerOf(block);
    const int32_t total = std::min(size, length);
    if (handler == nullptr && total > 0)
        return false;
    for (int32_t offset = 0, i = 0; offset < total; offset += PIECE_SIZE, ++i)
    {
        const auto bytes = static_cast<uint32_t>(std::min(PIECE_SIZE, total - offset));
        if (handles[i] < 0 || !move(*handler, handles[i], offset, bytes))
            return false;
    }
    return true;
}

bool RFTagBackup::Read(uint8_t* buffer, int32_t length) const
{
    return Each(length, [&](NVRAMHandler& handler, int32_t handle, int32_t offset, uint32_t bytes) {
        return handler.read(handle, buffer + offset, bytes);
    });
}

bool RFTagBackup::Write(const uint8_t* data, int32_t length) const
{
    return Each(length, [&](NVRAMHandler& handler, int32_t handle, int32_t offset, uint32_t bytes) {
        return handler.write(handle, data + offset, bytes);
    });
}

void RFTagBackup::Stamp() { backupTime = static_cast<uint32_t>(OSUtil::GetTime()); }

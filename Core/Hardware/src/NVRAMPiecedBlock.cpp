#include "NVRAMPiecedBlock.h"

#include "NVRAMHandler.h"

#include <algorithm>

void NVRAMPiecedBlock::allocate(NVRAMHandler& handler, const std::string& name, uint32_t size, const void* defaults,
                                int32_t storageClass)
{
    handles.clear();
    total = size;
    const auto* bytes = static_cast<const uint8_t*>(defaults);
    for (uint32_t offset = 0, piece = 0; offset < size || piece == 0; offset += NVRAMHandler::ENTRY_LIMIT, ++piece)
    {
        const uint32_t length = std::min(NVRAMHandler::ENTRY_LIMIT, size - offset);
        const std::string pieceName = piece == 0 ? name : name + "." + std::to_string(piece);
        handles.push_back(handler.allocate(pieceName, length, bytes == nullptr ? nullptr : bytes + offset, storageClass));
    }
}

template <class Byte, class Access>
bool NVRAMPiecedBlock::forPieces(Byte* bytes, uint32_t length, Access access) const
{
    if (length > total)
        return false;
    for (size_t piece = 0; piece < handles.size(); ++piece)
    {
        const uint32_t offset = static_cast<uint32_t>(piece) * NVRAMHandler::ENTRY_LIMIT;
        if (offset >= length)
            break;
        if (!access(handles[piece], bytes + offset, std::min(NVRAMHandler::ENTRY_LIMIT, length - offset)))
            return false;
    }
    return true;
}

bool NVRAMPiecedBlock::read(NVRAMHandler& handler, void* destination, uint32_t length) const
{
    return forPieces(static_cast<uint8_t*>(destination), length, [&](int32_t handle, uint8_t* bytes, uint32_t count) {
        return handler.read(handle, bytes, count);
    });
}

bool NVRAMPiecedBlock::write(NVRAMHandler& handler, const void* source, uint32_t length) const
{
    return forPieces(static_cast<const uint8_t*>(source), length,
                     [&](int32_t handle, const uint8_t* bytes, uint32_t count) { return handler.write(handle, bytes, count); });
}

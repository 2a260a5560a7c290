#include "ForbResvPosList.h"

#include "FC_ForbiddenReserved.h"
#include "FC_PackCursor.h"

ForbResvPosList::ForbResvPosList(int16_t number, int32_t kind) : listKind(kind), listNumber(number) {}

ForbResvPosList::~ForbResvPosList() = default;

void ForbResvPosList::append(std::unique_ptr<FC_ForbiddenReserved> entry)
{
    entries.push_back(std::move(entry));
    saved = false;
}

bool ForbResvPosList::covers(const FractionCollectionPositions& table, const FractionCollectionPosition& position) const
{
    for (const auto& entry : entries)
        if (entry->covers(table, position))
            return true;
    return false;
}

bool ForbResvPosList::pack(int32_t mode, FC_PackCursor& cursor, int32_t& size)
{
    switch (mode)
    {
    case FC_ForbiddenReserved::PACK_SIZE:
        size += HEADER_SIZE;
        for (const auto& entry : entries)
            (void)entry->pack(mode, cursor, size);
        return true;
    case FC_ForbiddenReserved::PACK_WRITE:
        if (!cursor.putByte(HEADER_BYTE) || !cursor.put16(listNumber))
            return false;
        for (const auto& entry : entries)
            if (!entry->pack(mode, cursor, size))
                return false;
        return true;
    case FC_ForbiddenReserved::PACK_READ: return read(cursor);
    default: return false;
    }
}

bool ForbResvPosList::read(FC_PackCursor& cursor)
{
    uint8_t byte = 0;
    while (cursor.peekByte(byte) && byte != 0)
    {
        if (byte >= FC_ForbiddenReserved::UNIT && byte <= FC_ForbiddenReserved::POSITION)
        {
            (void)cursor.getByte(byte);
            std::unique_ptr<FC_ForbiddenReserved> entry = FC_ForbiddenReserved::make(listKind, byte, 0, 0, 0, 0, 0, 0, 0);
            int32_t unused = 0;
            if (!entry->pack(FC_ForbiddenReserved::PACK_READ, cursor, unused))
                return false;
            entries.push_back(std::move(entry));
            continue;
        }
        int32_t number = 0;
        if (!cursor.peek16(1, number))
            return false;
        if (number != listNumber)
            return true;
        (void)cursor.skip(HEADER_SIZE);
    }
    return true;
}

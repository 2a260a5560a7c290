#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class FC_ForbiddenReserved;
class FC_PackCursor;
class FractionCollectionPosition;
class FractionCollectionPositions;

// One numbered reserved or forbidden list: its entries in the order they were added, and whether it is
// as the non-volatile area holds it.
class ForbResvPosList
{
public:
    static constexpr uint8_t HEADER_BYTE = 6;
    static constexpr int32_t HEADER_SIZE = 3;

    ForbResvPosList(int16_t listNumber, int32_t listKind);
    virtual ~ForbResvPosList();

    void append(std::unique_ptr<FC_ForbiddenReserved> entry);
    // Whether an entry covers the position, asked in the order they were added.
    bool covers(const FractionCollectionPositions& table, const FractionCollectionPosition& position) const;
    // PACK_SIZE adds the stored size to size; PACK_WRITE writes the header and the entries; PACK_READ reads
    // from this list's header on, while the items belong to this list. False when the area ended inside
    // an item.
    virtual bool pack(int32_t mode, FC_PackCursor& cursor, int32_t& size);

    const std::vector<std::unique_ptr<FC_ForbiddenReserved>>& getEntries() const { return entries; }
    int16_t getListNumber() const { return listNumber; }
    bool isSaved() const { return saved; }
    void setSaved() { saved = true; }

private:
    bool read(FC_PackCursor& cursor);

    std::vector<std::unique_ptr<FC_ForbiddenReserved>> entries;
    int32_t listKind;
    int16_t listNumber;
    bool saved = false;
};

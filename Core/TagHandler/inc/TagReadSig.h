#pragma once

#include "TagImageSig.h"

// A tag job handler's report of a tag read to the process "TagHandler": the user data area
// (malloc'ed; it passes with the signal to the tag object), the bytes used, the kind (1 RFID,
// 2 EEPROM: the width of a field's length), the data revision and whether the same transponder
// reappeared.
class TagReadSig : public TagImageSig
{
    TYPED_OBJECT(TagReadSig)

public:
    TagReadSig(int32_t block, const std::string& tagName);
    ~TagReadSig() override;

    int32_t getKind() const { return kind; }
    void setKind(int32_t value) { kind = value; }
    uint8_t getReappeared() const { return reappeared; }
    void setReappeared(uint8_t value) { reappeared = value; }

private:
    int32_t kind = 0;
    uint8_t reappeared = 0;
};

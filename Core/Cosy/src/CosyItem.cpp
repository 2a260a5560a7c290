/*
 * Fills an item from a command line; without argument 0, setup() returns false with text and token
 * already taken over.
 */
#include "CosyItem.h"

#include "TotabSignal.h"

CosyItem::CosyItem(int16_t kind) : kind(kind) {}

CosyItem::~CosyItem() = default;

bool CosyItem::setup(TotabSignal& line)
{
    text = line.getInstruction();
    token = line.getToken();
    if (!line.hasArg(0))
        return false;
    listName = std::to_string(line.getInt(0, 0));
    return true;
}

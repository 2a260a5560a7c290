#include "FwHeaderReader.h"

FwHeaderReader::Result FwHeaderReader::Consume(uint8_t byte)
{
    if (!inHeader)
    {
        if (byte == '#')
        {
            inHeader = true;
            header.clear();
        }
        return MORE;
    }
    if (byte == '#')
    {
        inHeader = false;
        return HEADER;
    }
    if (byte == '\r' || byte == '\n')
        return MORE;
    if (header.size() >= MAX_HEADER_LENGTH)
    {
        Reset();
        return TOO_LONG;
    }
    header.push_back(static_cast<char>(byte));
    return MORE;
}

void FwHeaderReader::Reset()
{
    inHeader = false;
    header.clear();
}

#pragma once

#include <cstdint>
#include <string>

// What a listing page tells of a buffer besides its lines.
struct DiagBufInfo
{
    int32_t timeMode = 0;
    std::string infoText;
    uintptr_t axisReference = 0;
    int32_t axisLength = 1;
    int32_t axisFlag = 0;
    uint32_t lastEntryTime = 0;
};

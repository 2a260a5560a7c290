#pragma once

#include <cstdint>
#include <map>
#include <string>

// What the valve tag handler knows of its valve: from the tag, or the fixed data of a host without a
// readable tag. A fresh record holds the values of a valve nothing is known of.
struct ValveTagData
{
    std::string partNumber = "----";
    std::string rnText;
    std::string serialNumber = "----";
    std::string dcText = "----";
    uint8_t portCount = 0;
    uint8_t positionCount = 0;
    int16_t positionOffset = 0;
    int16_t positionStep = 0;
    uint16_t maxPressure = 0;
    uint32_t maxSwitches = 0;
    uint8_t maintenanceByte = 0;
    uint8_t maxTemperature = 0;
    uint8_t exBytes[2] = {100, 0};
    int16_t bpAngle = 0;
    std::map<uint8_t, uint8_t> positionMap;

    // The rated switch count of the tag's 16-bit word: the last decimal digit c is a power of ten applied
    // to the word less that digit (c = 0: ten times the word). Computed wide and held within
    // 0..2147483647, the range the count is queried in; a negative word gives 0.
    static uint32_t decodeMaxSwitches(int16_t word);
    // The answer of the dump query: the second number (the part number when there is none), serial,
    // third text, ports, positions, pressure, rated switches and maintenance byte, cut to the 255
    // characters of the answer.
    std::string dumpText() const;
};

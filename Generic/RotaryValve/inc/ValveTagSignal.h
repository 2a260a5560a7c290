#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "SigBase.h"

// What the valve tag handler read of the mounted valve, for the valve's process: whether a usable tag was
// found and, when so, the valve's part number, ports, positions with their port indexes, the angles of
// its positions (tenths of a degree), its ratings and the drive's extra bytes.
//
// Threads: owned by one process at a time.
class ValveTagSignal : public SigBase
{
    TYPED_OBJECT(ValveTagSignal)

public:
    ValveTagSignal();
    explicit ValveTagSignal(uint8_t valid);
    ~ValveTagSignal() override;

    void setValveData(const std::string& partNumber, uint8_t portCount, uint8_t positionCount, int16_t positionOffset,
                      int16_t positionStep, int16_t maxPressure);
    void getValveData(std::string& partNumber, uint8_t& portCount, uint8_t& positionCount, int16_t& positionOffset,
                      int16_t& positionStep, int16_t& maxPressure) const;
    void setPositionMap(const std::map<uint8_t, uint8_t>& map);
    const std::map<uint8_t, uint8_t>& positionMap() const { return map; }
    void setExBytes(uint8_t a, uint8_t b);
    void getExBytes(uint8_t& a, uint8_t& b) const;
    void setBpAngle(int16_t value) { angle = value; }
    int16_t bpAngle() const { return angle; }
    void setMaxTemperature(uint8_t value) { temperature = value; }
    uint8_t maxTemperature() const { return temperature; }
    bool isValid() const { return valid != 0; }

private:
    uint8_t valid = 0;
    std::string partNumber;
    uint8_t portCount = 0;
    uint8_t positionCount = 0;
    int16_t positionOffset = 0;
    int16_t positionStep = 0;
    int16_t maxPressure = 0;
    uint8_t temperature = 0;
    std::map<uint8_t, uint8_t> map;
    uint8_t exByteA = 100;
    uint8_t exByteB = 0;
    int16_t angle = 0;
};

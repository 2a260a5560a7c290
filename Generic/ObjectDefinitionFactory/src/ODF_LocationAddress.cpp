#include "ODF_LocationAddress.h"

#include <algorithm>

void ODF_PlateAddress::Set(int32_t newUnit, int32_t newRow, int32_t newColumn)
{
    *this = ODF_PlateAddress{newUnit, newRow, newColumn, 0, false};
}

void ODF_PlateAddress::SetIndexAddress(int32_t newIndexAddress)
{
    *this = ODF_PlateAddress{0, 0, 0, newIndexAddress, true};
}

void ODF_PlateAddress::SetRowColOrIndex(int32_t newUnit, int32_t newRow, int32_t last)
{
    if (newRow > 0)
    {
        Set(newUnit, newRow, last);
        return;
    }
    SetIndexAddress(last);
    unit = newUnit;
}

void ODF_PlateAddress::Get(int32_t& outUnit, int32_t& outRow, int32_t& last) const
{
    outUnit = unit;
    outRow = indexAddressed ? 0 : row;
    last = indexAddressed ? indexAddress : column;
}

bool ODF_PlateAddress::operator==(const ODF_PlateAddress& other) const
{
    if (indexAddressed)
    {
        return indexAddress == other.indexAddress;
    }
    return unit == other.unit && row == other.row && column == other.column;
}

std::string ODF_PlateAddress::ToString() const
{
    std::string text = "U=" + std::to_string(unit);
    if (indexAddressed)
    {
        return text + ",IA=" + std::to_string(indexAddress);
    }
    return text + ",R=" + std::to_string(row) + ",C=" + std::to_string(column);
}

ODF_LocationAddress::ODF_LocationAddress(int32_t tray, int32_t rack, const ODF_PlateAddress& plate)
    : tray(tray), rack(rack), plate(plate),
      globalIndexAddress(tray == 0 && rack == 0 && plate.unit == 0 && plate.row == 0 && plate.indexAddressed &&
                         plate.indexAddress != 0)
{
}

void ODF_LocationAddress::Set(int32_t newTray, int32_t newRack, int32_t unit, int32_t row, int32_t column)
{
    tray = newTray;
    rack = newRack;
    plate.Set(unit, row, column);
    globalIndexAddress = tray == 0 && rack == 0 && unit == 0 && row == 0 && column != 0;
}

void ODF_LocationAddress::SetRowColOrIndex(int32_t newTray, int32_t newRack, int32_t unit, int32_t row, int32_t last)
{
    tray = newTray;
    rack = newRack;
    plate.SetRowColOrIndex(unit, row, last);
    globalIndexAddress = tray == 0 && rack == 0 && unit == 0 && row == 0 && last != 0;
}

bool ODF_LocationAddress::IsEmpty() const
{
    return tray == 0 && rack == 0 && plate.unit == 0 && plate.row == 0 && plate.column == 0;
}

void ODF_LocationAddress::Get(int32_t& outTray, int32_t& outRack, int32_t& unit, int32_t& row, int32_t& last) const
{
    outTray = tray;
    outRack = rack;
    plate.Get(unit, row, last);
}

int32_t ODF_LocationAddress::ToPackedNumber() const
{
    int32_t unit = 0;
    int32_t row = 0;
    int32_t last = 0;
    plate.Get(unit, row, last);
    // Only the upper limits apply, so a negative component passes as it is: in 64 bits its product
    // cannot overflow, and the number keeps the low 32 bits.
    const int64_t packed =
        ((((static_cast<int64_t>(std::min(tray, 20)) * 100 + std::min(rack, 99)) * 10 + std::min(unit, 9)) * 100 +
          std::min(row, 99)) *
             1000 +
         std::min(last, 999));
    return static_cast<int32_t>(packed);
}

bool ODF_LocationAddress::operator==(const ODF_LocationAddress& other) const
{
    return tray == other.tray && rack == other.rack && plate == other.plate;
}

std::string ODF_LocationAddress::ToString() const
{
    return "T=" + std::to_string(tray) + ",R=" + std::to_string(rack) + "," + plate.ToString();
}

#pragma once

#include <cstdint>
#include <string>

#include "Rational.h"
#include "RawDataItem.h"

class CAVariant;

// The description of a raw-data source, sent once before its first point and again when it changes:
// kind, name, data type, clock (time base), whether its points come at a fixed interval and which,
// whether it starts visible, and the additional-data window. Only the fields a controller needs are
// serialized (25 bytes); subclasses append theirs. A value: used by one thread at a time, its holder's
// (the source, the signal that carries it, the manager's source object).
class RawDataInfo : public RawDataItem
{
public:
    RawDataInfo(uint16_t kind, Rational timeBase);
    RawDataInfo(const RawDataInfo& other) = default;

    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    void Print(std::ostream& out) const override;
    // "unknown" for a plain description.
    virtual std::string GetUnitText() const;

    void SetDataType(uint16_t type) { dataType = type; }
    uint16_t GetDataType() const { return dataType; }
    void SetEquidistant(bool value) { equidistant = value; }
    bool IsEquidistant() const { return equidistant; }

    // The source starts invisible; receiver is told when the manager switches it on or off.
    void SetStopSourceReceiver(int32_t receiver);
    void GetActivation(bool& active, int32_t& receiver) const;

    void SetAdditionalDataCount(uint32_t count) { additionalDataCount = count; }
    uint32_t GetAdditionalDataCount() const { return additionalDataCount; }
    void SetAdditionalDataWindow(uint32_t preRun, uint32_t postRun);
    void GetAdditionalDataWindow(uint32_t& preRun, uint32_t& postRun) const;

    Rational GetTimeBase() const { return timeBase; }
    void SetInterval(const Rational& value) { interval = value; }
    // The interval becomes ticks lengths of the time base.
    void SetIntervalTicks(int32_t ticks);
    const Rational& GetInterval() const { return interval; }

    // A description is named either with SetName or with ModifyName, never with both: the other one's
    // use is reported as a panic, and the name is stored all the same.
    void SetName(const std::string& text);
    void ModifyName(const std::string& text);
    const std::string& GetName() const { return name; }
    bool IsNameSet() const { return nameSet; }
    bool IsNameModified() const { return nameModified; }

private:
    uint16_t dataType = 0;
    bool nameSet = false;
    bool nameModified = false;
    std::string name;
    bool initiallyActive = true;
    int32_t stopSourceReceiver = -1;
    Rational timeBase;
    bool equidistant = true;
    uint32_t additionalDataCount = 0;
    uint32_t preRunTicks = 0;
    uint32_t postRunTicks = 0;
    Rational interval;
};

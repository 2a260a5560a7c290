#include "RawDataInfo.h"

#include <ostream>

#include "Assertion.h"
#include "SerializeBase.h"

RawDataInfo::RawDataInfo(uint16_t kind, Rational timeBase) : RawDataItem(kind), timeBase(timeBase) {}

void RawDataInfo::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RawDataItem::Serialize(mode, cursor, remaining);
    SerializeBase::serializeU16(kind, mode, cursor, remaining);
    SerializeBase::serializeBool(equidistant, mode, cursor, remaining);
    interval.SerializeData(mode, cursor, remaining);
    // A constant fraction 0/1 that the controllers expect after the interval.
    int32_t zero = 0;
    uint32_t one = 1;
    SerializeBase::serializePair32(zero, one, mode, cursor, remaining);
    SerializeBase::serializeU16(dataType, mode, cursor, remaining);
}

void RawDataInfo::Print(std::ostream& out) const
{
    RawDataItem::Print(out);
    out << ", " << (equidistant ? "" : "not ") << "equi., interval ";
    interval.Print(out);
    out << ", data type " << dataType;
}

std::string RawDataInfo::GetUnitText() const { return "unknown"; }

void RawDataInfo::SetStopSourceReceiver(int32_t receiver)
{
    initiallyActive = false;
    stopSourceReceiver = receiver;
}

void RawDataInfo::GetActivation(bool& active, int32_t& receiver) const
{
    active = initiallyActive;
    receiver = stopSourceReceiver;
}

void RawDataInfo::SetAdditionalDataWindow(uint32_t preRun, uint32_t postRun)
{
    preRunTicks = preRun;
    postRunTicks = postRun;
}

void RawDataInfo::GetAdditionalDataWindow(uint32_t& preRun, uint32_t& postRun) const
{
    preRun = preRunTicks;
    postRun = postRunTicks;
}

void RawDataInfo::SetIntervalTicks(int32_t ticks) { interval = timeBase * ticks; }

void RawDataInfo::SetName(const std::string& text)
{
    if (nameModified)
        PANIC(("RawDataInfo::SetName " + text + " <-> " + name).c_str());
    name = text;
    nameSet = true;
}

void RawDataInfo::ModifyName(const std::string& text)
{
    if (nameSet)
        PANIC(("RawDataInfo::ModifyName " + text + " <-> " + name).c_str());
    name = text;
    nameModified = true;
}

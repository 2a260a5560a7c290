// The text forms of the bed model and the four shell dumps. A dump reads the bed model, which only the
// manager's host changes: it is made there (a call signal with a bounded wait) and written as forced
// lines.
#include "DeviceBedConfigMgr.h"

#include "BLDCDeviceCallSig.h"
#include "CAVariant.h"
#include "DefaultFloatText.h"
#include "HwPayloadContainer.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int32_t ABSENT = std::numeric_limits<int32_t>::min();
const std::string RULE = "==========";

int WriteOnHost(const BLDCDeviceCallSig::Work& work)
{
    std::string text;
    const int result = BLDCDeviceCallSig::call(*DeviceBedConfigMgr::getInstance(), work, text);
    if (!text.empty())
        TRACE_FORCE_STREAM(text);
    return result;
}

// The integer arguments, ABSENT where one is not given.
std::vector<int32_t> Arguments(StringTokenizer& tokens, size_t count)
{
    std::vector<int32_t> values(count, ABSENT);
    for (int32_t& value : values)
    {
        int read = 0;
        if (!tokens.NextInt(read))
            break;
        value = read;
    }
    return values;
}

// The width of the lines a unit's grid JSON is broken into: well below what a console line holds.
constexpr size_t JSON_LINE_WIDTH = 100;

// The JSON text in lines of at most JSON_LINE_WIDTH characters, each broken after its last comma where it
// has one; nothing of the text is dropped.
std::vector<std::string> JsonLines(const std::string& json)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (json.size() - start > JSON_LINE_WIDTH)
    {
        const size_t comma = json.rfind(',', start + JSON_LINE_WIDTH - 1);
        const size_t end = comma != std::string::npos && comma >= start ? comma + 1 : start + JSON_LINE_WIDTH;
        lines.push_back(json.substr(start, end - start));
        start = end;
    }
    lines.push_back(json.substr(start));
    return lines;
}

std::string Width2(int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%2lld", static_cast<long long>(value));
    return text;
}

int DumpBedConfig(StringTokenizer& tokens)
{
    const std::vector<int32_t> arguments = Arguments(tokens, 2);
    return WriteOnHost([arguments](std::string& text) {
        text = DeviceBedConfigMgr::getInstance()->bedText(arguments[0], arguments[1]);
        return TraceFunction::SUCCESS;
    });
}

int DumpShadowConfig(StringTokenizer& tokens)
{
    const std::vector<int32_t> arguments = Arguments(tokens, 3);
    return WriteOnHost([arguments](std::string& text) {
        text = DeviceBedConfigMgr::getInstance()->shadowText(arguments[0], arguments[1], arguments[2]);
        return TraceFunction::SUCCESS;
    });
}

int DumpUsrAccGridConfig(StringTokenizer& tokens)
{
    const std::vector<int32_t> arguments = Arguments(tokens, 2);
    if (arguments[1] == ABSENT)
        return TraceFunction::PARAMETER_ERROR;
    return WriteOnHost([arguments](std::string& text) {
        text = DeviceBedConfigMgr::getInstance()->gridText(arguments[0], arguments[1], ABSENT);
        return TraceFunction::SUCCESS;
    });
}

int DumpUsrAccGridUnit(StringTokenizer& tokens)
{
    const std::vector<int32_t> arguments = Arguments(tokens, 3);
    if (arguments[2] == ABSENT)
        return TraceFunction::PARAMETER_ERROR;
    return WriteOnHost([arguments](std::string& text) {
        text = DeviceBedConfigMgr::getInstance()->gridText(arguments[0], arguments[1], arguments[2]);
        return TraceFunction::SUCCESS;
    });
}

TraceFunction dumpBedConfigFunction(&DumpBedConfig, "DeviceBCMDumpBedConfig([ int hwPosIdx [, int location ] ] )");
TraceFunction dumpShadowConfigFunction(&DumpShadowConfig,
                                       "DeviceBCMDumpShadowConfig([ int hwPosIdx [, int posIdx [, int location ] ] ])");
TraceFunction dumpUsrAccGridConfigFunction(&DumpUsrAccGridConfig, "DeviceBCMDumpUsrAccGridConfig(int drawer, int rack)");
TraceFunction dumpUsrAccGridUnitFunction(&DumpUsrAccGridUnit, "DeviceBCMDumpUsrAccGridUnit(int drawer, int rack, int unit)");
}  // namespace

void DeviceBedConfigMgr::receiveSignal(SigBase* signal)
{
    if (!BLDCDeviceCallSig::receiveOnHost(signal))
        BedDevice::receiveSignal(signal);
}

std::string DeviceBedConfigMgr::hwLocationText(const HwPayloadLocation& location)
{
    const std::string plate = location.plateText();
    std::string text = "+-HW-Location '" + location.name + "_" + plate + "' = '" + location.userName + "_" + plate +
                       "':\nS=" + location.stamp.toString() + "," + location.calibState.toString();
    for (const auto& [index, unit] : location.units)
        text += "\n" + unitDumpText(*unit);
    return text;
}

std::string DeviceBedConfigMgr::unitDumpText(const BedUnit& unit)
{
    std::string json;
    unit.grid.ToVariant().ToJSON(json);
    std::string text = "| +-Unit 'U" + std::to_string(unit.index()) + "':";
    for (const std::string& line : JsonLines(json))
        text += "\n| | " + line;
    return text + "\n| |";
}

std::string DeviceBedConfigMgr::fillStateText(const BedUnit& unit)
{
    const ODF_PlateGrid& grid = unit.grid;
    char type[16];
    std::snprintf(type, sizeof type, "%x", static_cast<uint32_t>(grid.grid_type));
    std::string rule = "--+";
    std::string header = "RC|";
    for (int64_t column = grid.FirstColumn(); column <= grid.LastColumn(); ++column)
    {
        header += Width2(column);
        rule += "--";
    }
    header += "|";
    rule += "+";
    std::string text = "| | " + unit.name + "\n| | Type: " + type + ", Volume: " + DefaultFloatText(grid.volume) +
                       "ul\n| | Rows: " + static_cast<char>(64 + grid.FirstRow()) + "..." +
                       static_cast<char>(64 + grid.LastRow()) + ", Columns: " + std::to_string(grid.FirstColumn()) + "..." +
                       std::to_string(grid.LastColumn()) + "\n| | Filling state in 10% steps:\n| | " + header + "\n| | " + rule;
    for (int32_t row = grid.FirstRow(); row <= grid.LastRow(); ++row)
    {
        text += "\n| | " + std::string(1, static_cast<char>(64 + row)) + " |";
        for (int32_t column = grid.FirstColumn(); column <= grid.LastColumn(); ++column)
        {
            const double volume = unit.vessel(row, column)->volume_ul;
            if (volume <= 0.0)
                text += " .";
            else if (volume > grid.volume)
                text += " +";
            else
                text += Width2(static_cast<int64_t>(std::floor(volume * 10.0 / grid.volume)));
        }
        text += "|";
    }
    return text + "\n| | " + rule;
}

std::string DeviceBedConfigMgr::payloadText(const HwPayloadContainer& payload, int32_t locationIndex)
{
    std::string text = payload.headerText();
    if (locationIndex != ABSENT)
    {
        const HwPayloadLocation* location = payload.findLocation(locationIndex);
        return text + "\n" + (location != nullptr ? hwLocationText(*location) : "[INVALID]");
    }
    for (const auto& [index, location] : payload.locations)
        text += "\n" + hwLocationText(*location);
    return text;
}

std::string DeviceBedConfigMgr::bedText(int32_t HWPI, int32_t locationIndex) const
{
    if (HWPI < 1 || HWPI > 6)
    {
        std::string text;
        for (int32_t each = 1; each <= 6; ++each)
            text += (each == 1 ? "" : "\n") + bedText(each, ABSENT);
        return text;
    }
    const auto slot = static_cast<size_t>(HWPI - 1);
    const HwPayloadContainer* payload = payloads[slot].get();
    return RULE + "\nBed(RFID),HWPI=" + std::to_string(HWPI) + ",S=" + lastTagStamps[slot].toString() + "\n" + RULE +
           "\n" + (payload != nullptr ? payloadText(*payload, locationIndex) : "[n/a]") + "\n" + RULE;
}

std::string DeviceBedConfigMgr::shadowText(int32_t HWPI, int32_t position, int32_t locationIndex) const
{
    const auto entry = [&](int32_t each, int32_t index) {
        const auto& list = shadows[static_cast<size_t>(each - 1)];
        const std::string body = index >= 0 && index < static_cast<int32_t>(list.size())
                                     ? payloadText(*list[static_cast<size_t>(index)], locationIndex)
                                     : "[INVALID]";
        return RULE + "\nShadow-store,posIdx=" + std::to_string(index) + "\n" + RULE + "\n" + body + "\n" + RULE;
    };
    const auto all = [&](int32_t each) {
        const auto& list = shadows[static_cast<size_t>(each - 1)];
        std::string text = RULE + "\nHWPI=" + std::to_string(each) + "\n" + RULE;
        if (list.empty())
            return text + "\n[n/a]";
        for (size_t index = 0; index < list.size(); ++index)
            text += "\n" + entry(each, static_cast<int32_t>(index));
        return text;
    };
    // With a position of the bed only the entry asked for; a missing index is no entry.
    if (HWPI >= 1 && HWPI <= 6)
        return entry(HWPI, position);
    std::string text;
    for (int32_t each = 1; each <= 6; ++each)
        text += (each == 1 ? "" : "\n") + all(each);
    return text;
}

std::string DeviceBedConfigMgr::gridText(int32_t drawer, int32_t container, int32_t unitIndex)
{
    UserAccessGrid* grid = nullptr;
    if (findGrid(drawer, container, grid) != 0)
        return "[INVALID]";
    std::string text = RULE + "\n" + grid->toString() + "\n" + RULE;
    HwPayloadLocation* location = nullptr;
    const bool located = grid->associated && resolveLocation(drawer, container, location) == 0;
    if (unitIndex == ABSENT)
        return text + "\n" + (located ? hwLocationText(*location) : "[INVALID]") + "\n" + RULE + RULE + RULE;
    if (!located)
        return text + "\n[n/a]";
    const std::string header = hwLocationText(*location);
    text += "\n" + header.substr(0, header.find('\n', header.find('\n') + 1));
    const BedUnit* unit = location->findUnit(unitIndex);
    return text + "\n" + (unit != nullptr ? unitDumpText(*unit) + "\n" + fillStateText(*unit) : "[INVALID]");
}

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "AppProcess.h"

class ColumnTag;
class ColumnTagSignal;
class DiagBuffer;
class IntervalTimer;
class ListSignal;
class TotabSignal;

// The process of a column compartment with up to eight column locations: owns the column of each
// configured location, answers the column commands and the LIST keyword "COL:DATA", follows the active
// location, counts an injection on the active column at every run start, hands reported temperatures to
// the columns and decides whether the active column has the column type the method requires ("RCT").
//
// Threads: the set-up calls run before the process starts; then everything runs in the process.
class ColumnTagHandler : public AppProcess
{
public:
    static constexpr uint8_t UNKNOWN_LOCATION = 255;
    static constexpr int32_t LOCATIONS = 8;

    ColumnTagHandler();
    ~ColumnTagHandler() override;

    void addColumn(int32_t location, int32_t tagEnabled, int16_t reappearanceWait);
    void setEventParameters(int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7,
                            int32_t p8, int32_t p9);
    void setRfTagParameters(int32_t antennaBase, int32_t gain, uint8_t phase);

protected:
    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void handleCommand(TotabSignal& command);
    // The column's result of the command, or 502 for a location without a column.
    int32_t columnCommand(TotabSignal& command);
    void handleColumnSignal(const ColumnTagSignal& report);
    void handleList(ListSignal& list);
    void onTick();
    void checkColumnType();

    int32_t p[9] = {};
    bool eventParametersSet = false;
    int32_t antennaBase = 0;
    int32_t gain = 0;
    uint8_t phase = 0;
    bool tagParametersSet = false;
    std::array<std::unique_ptr<ColumnTag>, LOCATIONS> columns;
    std::array<bool, LOCATIONS> lastPresent = {};
    std::string requiredType;
    uint8_t activeLocation = UNKNOWN_LOCATION;
    IntervalTimer* timer = nullptr;
    std::unique_ptr<DiagBuffer> diag;
};

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "ActiveSplitterEncoder.h"
#include "ActiveSplitterModeTable.h"
#include "AppProcess.h"

class CanSlaveAppDataSig;
class DiagBuffer;
class DiagCounter;
class ListSignal;
class TotabSignal;
class ValveTagSignal;

// The splitter valve of the active splitter, the process "ActiveSplitterValve": its valve tag selects the
// table of switching modes by part number and gives the layout of its positions; the selected mode
// ("SPLIT:MODE") becomes half a switching cycle and two encoder positions, which the drive switches
// between from "SPLIT 1" (by command or time table) to "SPLIT 0", to a run start or to the end of a post
// run. It logs its steps in "SPLIT", counts the switches in "SC", reports the drive's errors and lists its
// table ("SPLIT:TABLE"). Its drive is reached as messages of group 128, big-endian but for the drive's
// little-endian error code.
//
// Made by the splitter's main; its handlers run on its own thread.
class ActiveSplitterValve : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP = 128;
    static constexpr int32_t TOKEN_BASE = 56200;
    static constexpr int32_t TOKEN_MODE = TOKEN_BASE;
    static constexpr int32_t TOKEN_MODE_QUERY = TOKEN_BASE + 1;
    static constexpr int32_t TOKEN_MAIN_FLOW = TOKEN_BASE + 2;
    static constexpr int32_t TOKEN_MAIN_FLOW_QUERY = TOKEN_BASE + 3;
    static constexpr int32_t TOKEN_PART_FLOW = TOKEN_BASE + 4;
    static constexpr int32_t TOKEN_PART_FLOW_QUERY = TOKEN_BASE + 5;
    static constexpr int32_t TOKEN_SPLIT = TOKEN_BASE + 6;
    static constexpr int32_t TOKEN_PARAMETERS_QUERY = TOKEN_BASE + 7;
    static constexpr int32_t TOKEN_USE_IN_RUN = TOKEN_BASE + 8;
    static constexpr int32_t TOKEN_USE_IN_RUN_QUERY = TOKEN_BASE + 9;
    static constexpr int32_t TRIGGER_SWITCHING = 536;
    static constexpr int32_t TRIGGER_STILL = 537;
    static constexpr int32_t TRIGGER_INIT_REPLY = 538;
    static constexpr int32_t TRIGGER_UNSUPPORTED = 539;
    static constexpr int32_t TRIGGER_NOT_PRESENT = 540;
    static constexpr int32_t TRIGGER_USED_IN_RUNS = 541;
    static constexpr int32_t TRIGGER_NOT_USED_IN_RUNS = 542;
    static constexpr int32_t TRIGGER_DRIVE_FAILED = 543;
    static constexpr int32_t ERROR_INIT_FAILED = 31511;
    static constexpr int32_t ERROR_DRIVE_FAILED = 31512;
    static constexpr int32_t EVENT_NOT_USED_IN_RUN = 31503;
    static constexpr int32_t EVENT_SWITCH_LIMIT = 31502;

    ActiveSplitterValve();
    ~ActiveSplitterValve() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    int32_t handleCommand(TotabSignal& command);
    int32_t setMode(int32_t requested);
    void handleTag(const ValveTagSignal& tag);
    void handleDriveMessage(const CanSlaveAppDataSig& message);
    void list(ListSignal* job) const;
    const ActiveSplitterModeTable::Row& row(uint16_t index) const;
    // Whether the layout has both positions of the row (the missing one traced).
    bool rowFits(uint16_t index) const;
    // The encoder counts of a position the layout has.
    uint16_t encoderPosition(uint16_t position) const;
    // false, and nothing changed, when the layout lacks a position of the mode.
    bool applyMode();
    void start();
    void stop();
    void moveToFirst();
    void sendDrive(uint8_t command, uint16_t first, uint16_t second, uint16_t third);
    void note(const std::string& text);

    int32_t canSlaveProxyPid = -1;
    int64_t startTime = 0;
    uint16_t halfCycle = 0;
    uint16_t firstEncoder = 0;
    uint16_t secondEncoder = 0;
    uint16_t mode = 0;
    bool useInRun = true;
    bool inRun = false;
    bool initialised = false;
    std::span<const ActiveSplitterModeTable::Row> modeTable;
    std::string partNumber;
    ActiveSplitterEncoder encoder;
    std::unique_ptr<DiagBuffer> log;
    std::unique_ptr<DiagCounter> switchCounter;
};

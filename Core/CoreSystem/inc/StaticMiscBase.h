#pragma once

#include <memory>
#include <string>

#include "AppProcess.h"

class DiagRecorder;
class GPFunctionSignal;
class GPInfoSignal;

// The misc process of the static core, "StaticMiscBase": it keeps the list of the last assertion
// reports of the release firmware in "System/AssertionList.txt" and records changes of the clock. It
// is the only writer of that list, so reports from any thread are serialised through its queue. Any
// thread may send it reports; its handlers run on its own process's thread.
class StaticMiscBase : public AppProcess
{
public:
    static constexpr int PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // The list keeps this many reports, the newest last.
    static constexpr size_t ASSERTION_LIST_SIZE = 15;
    // The function number of a clock change.
    static constexpr int32_t FUNCTION_CLOCK_CHANGE = 4;
    // A clock change by more than this many seconds is recorded.
    static constexpr int64_t CLOCK_CHANGE_LIMIT_SECONDS = 10;

    StaticMiscBase();
    ~StaticMiscBase() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void handleFunction(GPFunctionSignal* signal);
    void handleAssertionReport(GPInfoSignal* signal);

    std::unique_ptr<DiagRecorder> dateChangeBuffer;
    std::unique_ptr<DiagRecorder> assertionBuffer;
};

// The network settings on the PC: fixed answers, no network interface is touched.
std::string LanGetIpAddress();
std::string LanGetSubnetMask();
std::string LanGetGateway();
std::string LanGetName();
std::string LanGetMacAddress();
bool LanSetIpAddress(const std::string& text);
bool LanSetSubnetMask(const std::string& text);
bool LanSetGateway(const std::string& text);
bool LanSetName(const std::string& text);

#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "AppProcess.h"
#include "ParameterReplies.h"

class BasicHomeParameter;
class DiagBuffer;
class EventSignal;
class ListSignal;
class PopSignal;
class PushSignal;
class ParameterState;
class ParserSignal;
class RegisterParameterSignal;
class SpreadParametersAroundSig;
class TotabSignal;
class UnregisterParameterSignal;
class VerifySig;
struct ParameterDescription;

// The parameter handler of a block, the process "ParameterHandler": it keeps the registry of the
// block's setpoint parameters, which owner processes register during start-up. It has every new value
// verified by its owner before it takes it over, distributes values to the owners, answers queries,
// restores factory defaults, keeps values per analysis context, lists the values for controllers and
// stores host-set values in NV blocks.
//
// Runs on its own thread; the registry is touched by no other thread. The client operations may be
// called from any process of the block.
class ParameterHandler : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    ParameterHandler();
    ~ParameterHandler() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void onThreadEnd() override;

    // Client operations: each sends one signal to the parameter handler of the calling block.
    // registerParameter is called in the owner's INIT phase 1; storage -1 stands for 3 (by category).
    static void registerParameter(const ParameterDescription* description, const char* ownerProcessName,
                                  const char* actualHandlerProcessName, bool explicitVerify, int32_t storage);
    static void unregisterParameter(const ParameterDescription* description, int32_t setToken,
                                    const char* ownerProcessName);
    // Flag text "ar": the parameters are distributed neither at analysis start ("a") nor at run start ("r").
    static void manageParameters(const char* flagText, std::initializer_list<const ParameterDescription*> descriptions);
    // The pid of the calling block's handler, or -1.
    static int32_t getPidOfBlock();
    // The largest NV size of a time-table-able parameter of the calling block (0 for none), -1 before
    // the handler's INIT phase 3.
    static int32_t getTimeTableNvSize();

private:
    using CommandKey = std::pair<int32_t, int32_t>;

    void handleCommand(TotabSignal* command);
    void handleReturned(TotabSignal* command, const ParameterReplies::Route& route);
    bool dispatchParameter(TotabSignal* command);
    void handleVerdict(VerifySig* verdict);
    // An "AT" entry: a time-table-able parameter's goes to its owner for a verdict, a command's to the
    // time table.
    void timeTableEntry(TotabSignal* entry);
    void handleNestedVerdict(TotabSignal* entry, TotabSignal* nested);
    void handleEvent(EventSignal* event);
    void handleList(ListSignal* list);
    void handleParserAnswer(ParserSignal* answer);
    void handleRegistration(RegisterParameterSignal* registration);
    void handleUnregistration(UnregisterParameterSignal* unregistration);
    void handleSpread(SpreadParametersAroundSig* spread);
    // The NV requests and listing signals (true when the signal was one of them; it is then deleted).
    bool handleParameterSignal(SigBase* signal);

    void push(PushSignal* request);
    void pop(PopSignal* request);
    // Whether the request is for the whole context of its source: sent by the run coordination, or marked.
    bool isContextRequest(const PushSignal& request) const;
    void pushCommand(TotabSignal* command);
    void popCommand(TotabSignal* command);
    void contextPush(const std::string& source, int32_t stamp);
    void contextPop(const std::string& source, int32_t stamp, ParameterState* job);
    void namedPush(const std::string& source, int32_t stamp, const std::string& list);
    void namedPop(const std::string& source, int32_t stamp, const std::string& list, ParameterState* job);
    // A job that waits for no answer is completed and deleted; one that waits stays with its replies.
    static void finishOrKeep(ParameterState* job);

    void resetCategory(int32_t category, TotabSignal* command, int32_t cuId);
    void manageDistribution(TotabSignal* command);
    void dumpParameter(TotabSignal* command);
    void listTimeTableable();
    void logValueChange(TotabSignal& command);
    // The parameter's value is known (rebuilt from NV, or its factory default): it takes it as setpoint
    // and enters the name index under the mnemonic of its factory default.
    void startFrom(BasicHomeParameter& parameter, const TotabSignal& value);
    BasicHomeParameter* findBySetToken(int32_t token) const;
    BasicHomeParameter* findByName(const std::string& upperName) const;
    void deleteParameters();

    int32_t timeTablePid = -1;
    int32_t listPid = -1;
    int32_t parserPid = -1;
    int32_t runCoordinationPid = -1;
    int32_t eventControllerPid = -1;
    std::map<CommandKey, BasicHomeParameter*> setIndex;
    std::map<CommandKey, std::unique_ptr<BasicHomeParameter>> queryIndex;
    std::map<std::string, BasicHomeParameter*> nameIndex;
    bool firstDistributionDone = false;
    uint64_t runStart = 0;
    std::unique_ptr<DiagBuffer> pushLog;
    std::unique_ptr<DiagBuffer> popLog;
    std::unique_ptr<DiagBuffer> changeLog;
    bool registrationOpen = false;
    bool parametersPresent = false;
    // The handler made the block's modify-info agent and removes it at its end.
    bool ownsModifyAgent = false;
    ParameterReplies replies;
};

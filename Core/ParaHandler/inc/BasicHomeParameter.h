#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ParameterStacks.h"

class AllocParamNVSignal;
class ParameterReplies;
class ParameterState;
class StoreParamNVSignal;
class TotabSignal;

// One registered parameter of kind BASIC: its current setpoint (a complete instruction), its factory
// default, its HOME value during an analysis (the context stack) and named value stacks. It lets the
// owner verify new values, distributes values to the owner, answers queries and keeps the value in its
// NV block. Lives in the parameter handler and is used on its thread only; values leave it as copies.
class BasicHomeParameter
{
public:
    static constexpr int32_t NO_PID = -1;
    static constexpr int32_t REPLY_NO_OWNER = 312;
    // The largest stored value that is read back.
    static constexpr int32_t MAX_NV_SIZE = 200;

    BasicHomeParameter(bool timeTableable, bool verifyBySignal, int32_t category, ParameterReplies& replies);
    ~BasicHomeParameter();
    BasicHomeParameter(const BasicHomeParameter&) = delete;
    BasicHomeParameter& operator=(const BasicHomeParameter&) = delete;

    // Sends the command to the owner for its verdict (in a VerifySig when the owner verifies by
    // signal); the reply code set: 0, or 312 without owner.
    int32_t letVerify(TotabSignal* command, ParameterState* job);
    // Sends a copy of the setpoint to the owner (a TimePatternSig for a time-table-able parameter);
    // false when nothing was sent (not distributed in analyses and not forced, no owner, no setpoint).
    // While a new value is with the owner for its verdict, the copy waits for that verdict: sent before,
    // the older setpoint would overwrite the value the owner has just taken.
    bool distribute(ParameterState* job, bool force);
    // A value sent by letVerify is back with its verdict (taken over when accepted): the distributions
    // that waited for it send the setpoint now.
    void verificationReturned();
    // For a time-table-able parameter: the examined instruction of an "AT" entry goes to the verifier in
    // the nested form, with the entry as outer command; no job waits for it. The reply code set: 0, or
    // 312 without owner.
    int32_t letVerifyNested(TotabSignal* entry, TotabSignal* nested);
    // A time-table-able parameter's value as HOME for the time table of the block, with the completion
    // sync taken from cause (when there is one).
    void sendHomeToTimeTable(TotabSignal* cause);
    // A copy of the HOME value (the context's, else the setpoint); none without a setpoint.
    TotabSignal* homeCopy() const;
    void push(const std::string& listName, int32_t analysisStamp);
    void pop(const std::string& listName, int32_t analysisStamp, ParameterState* job);
    bool pushContext(const std::string& contextName, int32_t analysisStamp);
    void popContext(const std::string& contextName, ParameterState* job);

    void answerQuery(TotabSignal* query) const;
    // Takes over the arguments of an accepted command; a value from a host also goes to the NV block,
    // the context's HOME value and clears the list stacks.
    void applyValue(TotabSignal* command);
    void initSetpoint(const TotabSignal& initial);
    // The factory default becomes a copy of fd; the NV size becomes its storage size.
    int32_t setFactoryDefault(const TotabSignal& fd);
    // The factory default with its sender words set to the owner (not a copy); none when it has none.
    TotabSignal* factoryDefault();
    // The storage size of the factory default (-1 without a fixed one).
    int32_t getNvSize() const { return nvSize; }
    bool hasFactoryDefault() const { return defaultValue != nullptr; }
    bool hasSetpoint() const { return setpoint != nullptr; }

    // NV cycle: allocation (a copy of the factory default goes to the Parser for its compact text),
    // loading (the stored text goes to the Parser to be rebuilt) and storing of the setpoint.
    // allocateNv and loadFromNv answer false when the parameter keeps no NV block.
    bool allocateNv(int32_t parserPid);
    void onNvAllocated(AllocParamNVSignal* reply);
    bool loadFromNv(int32_t parserPid);
    void requestStoreNv();
    void writeNv(StoreParamNVSignal* reply);

    // The display name: the factory default's mnemonic, "Nobody" without one.
    std::string name() const;
    // The answer text of the context's HOME value when there is a context, else of the setpoint.
    std::string homeText() const;
    std::string dump() const;

    int32_t getOwnerPid() const { return ownerPids.front(); }
    void setOwnerPid(int32_t pid) { ownerPids.front() = pid; }
    void resetOwnerPid() { ownerPids.front() = NO_PID; }
    const std::string& getRegisteredName() const { return registeredName; }
    void setRegisteredName(const std::string& text) { registeredName = text; }
    void setSetToken(int32_t token) { setToken = token; }
    int32_t getCategory() const { return category; }
    bool isTimeTableable() const { return timeTableable; }
    int32_t getModifyKind() const { return modifyKind; }
    void setModifyKind(int32_t kind) { modifyKind = kind; }
    void setStorage(int32_t value) { storage = value; }
    void setStoreInNv(bool value) { storeInNv = value; }
    void setVerifierPid(int32_t pid) { verifierPid = pid; }
    void setDistribution(bool inAnalysis, bool inRun)
    {
        distributeInAnalysis = inAnalysis;
        distributeInRun = inRun;
    }
    bool getDistributeInAnalysis() const { return distributeInAnalysis; }
    bool getDistributeInRun() const { return distributeInRun; }
    bool isListed() const { return listed; }
    void setListed(bool value) { listed = value; }

private:
    void explicitVerify(TotabSignal* command, ParameterState* job);
    void implicitVerify(TotabSignal* command, ParameterState* job);
    // The handler's pid in both address words of the copy, as if the handler had sent it.
    TotabSignal* copyOf(const TotabSignal& value) const;
    bool keepsNv() const { return nvSize > 0 && nvSize <= MAX_NV_SIZE; }
    void sendSetpoint(ParameterState* job);

    ParameterReplies& replies;
    std::vector<int32_t> ownerPids{NO_PID};
    int32_t modifyKind = 0;
    bool stackable;
    bool distributeInAnalysis = true;
    bool distributeInRun = true;
    int32_t category;
    bool timeTableable;
    bool verifyBySignal;
    bool storeInNv = false;
    bool listed = true;
    int32_t verifierPid = NO_PID;
    int32_t nvServicePid = NO_PID;
    std::string registeredName = "QAX:IS:BEST! <double>";
    int32_t storage = 3;
    int32_t setToken = 0;
    bool nvAllocated = false;
    // The factory default a new NV block starts with, written at the first load.
    std::string nvFactoryText;
    int32_t nvSize = -1;
    TotabSignal* setpoint = nullptr;
    TotabSignal* defaultValue = nullptr;
    std::unique_ptr<ContextStack> context;
    ListStacks listStacks;
    // New values with the owner for its verdict, and the distributions that wait for them.
    int32_t verificationsOut = 0;
    std::vector<ParameterState*> waitingDistributions;
};

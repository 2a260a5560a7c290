#pragma once

#include <cstdint>
#include <string>

#include "CosyEndSignal.h"
#include "SigBase.h"
#include "SigContainer.h"

// The finish signal of a child list: it comes back to the parent list, which made it, when the child
// ends (result 0) or halts before its end (non-zero). Owned by one thread at a time.
class ChildFinalized : public CosyEndSignal
{
    TYPED_OBJECT(ChildFinalized)

public:
    ChildFinalized();
    // The calling process, the parent list, is the sender.
    explicit ChildFinalized(const std::string& child);
    ~ChildFinalized() override;

    const std::string& getChild() const { return child; }

private:
    std::string child;
};

// A parent list's request to start a child list: to the manager, which answers the parent with the
// refusal or passes the request on to the child; the child starts and answers the parent. It carries
// the child's finish signal. Owned by one thread at a time.
class RunChildSignal : public SigContainer
{
    TYPED_OBJECT(RunChildSignal)

public:
    RunChildSignal();
    RunChildSignal(const std::string& childSelector, const std::string& parentName, int32_t analysisStamp,
                   int32_t endSync);
    ~RunChildSignal() override;

    const std::string& getChildSelector() const { return childSelector; }
    const std::string& getParentName() const { return parentName; }
    int32_t getAnalysisStamp() const { return analysisStamp; }
    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }
    int32_t getEndSync() const { return endSync; }
    void setReplyPid(int32_t pid) { replyPid = pid; }
    // To the reply pid, or back to the sender while there is none.
    void answer();

private:
    std::string childSelector;
    std::string parentName;
    int32_t analysisStamp = 0;
    int32_t result = 0;
    int32_t endSync = 0;
    int32_t replyPid = -1;
};

// Asks the manager whether the list a selector names exists and is stopped; answered back with the
// result of the check (0: it exists and is stopped) and, on 0, the list's process. Owned by one thread at
// a time.
class CheckExistAndStoppedSig : public SigBase
{
    TYPED_OBJECT(CheckExistAndStoppedSig)

public:
    CheckExistAndStoppedSig();
    explicit CheckExistAndStoppedSig(const std::string& selector);
    ~CheckExistAndStoppedSig() override;

    const std::string& getSelector() const { return selector; }
    int32_t getResult() const { return result; }
    bool exists() const { return exist != 0; }
    bool isRunning() const { return running != 0; }
    int32_t getPid() const { return pid; }
    // The manager's answer.
    void setAnswer(int32_t code, bool listExists, bool listRunning, int32_t listPid);
    std::string text() const;

private:
    std::string selector;
    int32_t result = 0;
    uint8_t exist = 0;
    uint8_t running = 0;
    int32_t pid = 0;
};

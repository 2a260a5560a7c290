#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SigBase.h"

class TotabSignal;

// A line of instructions separated by ";" that the Parser turns into parsed commands without executing
// them: one entry per non-blank instruction, none for one that failed, with the error lines of the
// failures. The sender then sends each parsed command to its addressee. Sent within one program only:
// its serialised form is the signal header alone.
class ParserSignal : public SigBase
{
    TYPED_OBJECT(ParserSignal)

public:
    explicit ParserSignal(const std::string& line);
    ~ParserSignal() override;

    // The contained commands go to the new owner with the signal.
    void setOwner(int32_t newOwner, int32_t queuePid) override;

    const std::string& getLine() const { return line; }
    void appendLine(const std::string& text);
    // The signal takes the command (none marks a failure); the caller's pointer is cleared.
    void addTotab(TotabSignal*& signal);
    void addError(const std::string& text);
    const std::string& getErrorText() const { return errorText; }
    bool hasFailed() const { return failed; }
    int32_t count() const { return static_cast<int32_t>(totabs.size()); }
    // Still owned by the signal; none beyond the end.
    TotabSignal* getTotab(int32_t i) const;
    // Detached; none beyond the end.
    TotabSignal* takeTotab(int32_t i);
    TotabSignal* cloneTotab(int32_t i) const;
    void clearTotabs();
    void reset(const std::string& newLine);

    // Refused when a parent is attached or holderPid is 0.
    bool setParentSignal(SigBase* parent, int32_t holderPid);
    bool releaseParentSignal(int32_t pid);
    SigBase* getParentSignal() const { return parentSignal; }

private:
    std::string line;
    std::vector<TotabSignal*> totabs;
    SigBase* parentSignal = nullptr;
    int32_t parentHolder = 0;
    std::string errorText;
    bool failed = false;
};

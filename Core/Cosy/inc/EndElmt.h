#pragma once

#include "ListElement.h"

class CosyEndSignal;

// The last element of every list: once the list's child lists have finished it sends the end sync,
// returns the finish signal with result 0 and halts the list. A list halted before its end returns the
// finish signal with the result it is given (the failing element's error, else 1).
class EndElmt : public ListElement
{
public:
    explicit EndElmt(const std::string& name);
    ~EndElmt() override;

    void setEndSync(int32_t sync);
    int32_t getEndSync() const { return getSync(0); }
    // Takes over the signal (may be null).
    void setFinishSignal(CosyEndSignal* signal);
    // The result a finish signal still held gets at the next reset.
    void setUnfinishedResult(int32_t result) { unfinishedResult = result; }

    int32_t execute(CosyList& list) override;
    void reset() override;
    void dump(std::string& out) const override;

private:
    void returnFinishSignal(int32_t result);

    CosyEndSignal* finishSignal = nullptr;
    int32_t unfinishedResult = 1;
};

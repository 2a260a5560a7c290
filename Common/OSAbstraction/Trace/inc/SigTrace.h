#pragma once

#include "SigBase.h"

#include <atomic>
#include <string>

// The base of the trace line signals. Its text is empty and its line a line feed; every object of the
// family is counted in a program-wide count of live trace line signals, which consumers read to shed
// load when lines pile up. Only the thread that holds it touches it; any thread may read the count of
// live lines.
class SigTrace : public SigBase
{
    TYPED_OBJECT(SigTrace)

public:
    static constexpr uint32_t CLASS_ID = 6;

    SigTrace();
    SigTrace(const SigTrace& other);
    ~SigTrace() override;

    // The text of the line.
    virtual std::string getText() const;
    // The line as outputs print it: the text, a line feed and (for lines with text) one NUL character.
    virtual std::string getLine() const;

    // Live trace line signals of the whole program.
    static int32_t getLiveCount();

private:
    static std::atomic<int32_t> liveCount;
};

#pragma once

#include "SigBase.h"

#include <cstddef>
#include <string>

// The base of the trace line signals. Its text is empty and its line a line feed; every object of the
// family is counted in a program-wide count of live trace line signals, which consumers read to shed
// load when lines pile up. Only the thread that holds it touches it; any thread may read the count of
// live lines. Line objects of up to POOLED_SIZE bytes come from a pool of blocks: every trace line makes
// one or two of them on the tracing thread, and the output frees them on its own.
class SigTrace : public SigBase
{
    TYPED_OBJECT(SigTrace)

public:
    static constexpr uint32_t CLASS_ID = 6;
    static constexpr size_t POOLED_SIZE = 128;

    SigTrace();
    SigTrace(const SigTrace& other);
    ~SigTrace() override;

    // The text of the line.
    virtual std::string getText() const;
    // The line as outputs print it: the text, a line feed and (for lines with text) one NUL character.
    virtual std::string getLine() const;

    // Live trace line signals of the whole program.
    static int32_t getLiveCount();

    static void* operator new(size_t bytes);
    static void operator delete(void* block, size_t bytes);

};

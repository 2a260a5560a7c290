#pragma once

#include "SigTrace.h"

#include <string>

// A trace line holding one text; it answers as a SigTrace (it has no class record of its own). The
// copies that the trace server sends to the outputs are of this class. Only the thread that holds it
// touches it: its maker until it is sent, then its receiver.
class SigTraceText : public SigTrace
{
public:
    explicit SigTraceText(const std::string& text = std::string());

    std::string getText() const override;
    // The text, a line feed and one NUL character.
    std::string getLine() const override;

    // The text for writing, used by TracePrintf.
    std::string& text() { return mText; }

private:
    std::string mText;
};

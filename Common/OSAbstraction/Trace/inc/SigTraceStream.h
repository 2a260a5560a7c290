#pragma once

#include "SigTrace.h"

#include <sstream>
#include <string>

// A trace line written as an output stream: opened by TraceBegin (which writes the prefix), written by
// the trace site and ended by TraceEnd or TraceEndForced. Only the thread of the trace site touches it
// until it is ended and sent. Its stream is one that an ended line of the thread gave back, when there
// is one.
class SigTraceStream : public SigTrace
{
    TYPED_OBJECT(SigTraceStream)

public:
    static constexpr uint32_t CLASS_ID = 7;

    SigTraceStream();
    ~SigTraceStream() override;
    SigTraceStream(const SigTraceStream&) = delete;
    SigTraceStream& operator=(const SigTraceStream&) = delete;

    std::ostringstream& stream() { return *mStream; }

    // What was written to the stream.
    std::string getText() const override;
    // The text, a line feed and one NUL character.
    std::string getLine() const override;

private:
    std::ostringstream* mStream;
};

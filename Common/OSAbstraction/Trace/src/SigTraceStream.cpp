#include "SigTraceStream.h"

#include "SignalType.h"

static_assert(sizeof(SigTraceStream) <= SigTrace::POOLED_SIZE, "every line object comes from the line pool");

TYPED_OBJECT_DEFINE(SigTraceStream, SigTrace, SignalType::KIND_SIGNAL, SigTraceStream::CLASS_ID,
                    "SigTraceStream", &newTypedObject<SigTraceStream>)

namespace
{
// The streams of ended lines, kept for the next lines of the same thread: building a stream (its
// locale and facets) costs more than the rest of a short line.
class StreamPool
{
public:
    ~StreamPool()
    {
        for (int index = 0; index < count; ++index)
            delete kept[index];
        gone = true;
    }

    // An empty stream in its first state: kept text, errors and format settings are cleared, the kept
    // buffer is written over.
    std::ostringstream* take()
    {
        if (count == 0)
            return new std::ostringstream();
        std::ostringstream* stream = kept[--count];
        std::string buffer = std::move(*stream).str();
        buffer.clear();
        stream->str(std::move(buffer));
        stream->clear();
        stream->flags(std::ios_base::skipws | std::ios_base::dec);
        stream->width(0);
        stream->precision(6);
        stream->fill(' ');
        return stream;
    }

    void give(std::ostringstream* stream)
    {
        if (count < CAPACITY)
            kept[count++] = stream;
        else
            delete stream;
    }

    // Set when the thread's pool has been destroyed at the thread's end: later lines of the thread
    // (static objects ending lines) build and delete their streams themselves.
    static thread_local bool gone;

private:
    static constexpr int CAPACITY = 4;
    std::ostringstream* kept[CAPACITY] = {};
    int count = 0;
};

thread_local bool StreamPool::gone = false;

StreamPool& pool()
{
    thread_local StreamPool threadPool;
    return threadPool;
}
} // namespace

SigTraceStream::SigTraceStream() : mStream(StreamPool::gone ? new std::ostringstream() : pool().take()) {}

SigTraceStream::~SigTraceStream()
{
    if (StreamPool::gone)
        delete mStream;
    else
        pool().give(mStream);
}

std::string SigTraceStream::getText() const
{
    return mStream->str();
}

std::string SigTraceStream::getLine() const
{
    std::string line = mStream->str();
    line += '\n';
    line += '\0';
    return line;
}

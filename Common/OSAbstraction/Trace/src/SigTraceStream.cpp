#include "SigTraceStream.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(SigTraceStream, SigTrace, SignalType::KIND_SIGNAL, SigTraceStream::CLASS_ID,
                    "SigTraceStream", &newTypedObject<SigTraceStream>)

SigTraceStream::SigTraceStream() = default;
SigTraceStream::~SigTraceStream() = default;

std::string SigTraceStream::getText() const
{
    return mStream.str();
}

std::string SigTraceStream::getLine() const
{
    std::string line = mStream.str();
    line += '\n';
    line += '\0';
    return line;
}

#include "SigTrace.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(SigTrace, SigBase, SignalType::KIND_SIGNAL, SigTrace::CLASS_ID, "SigTrace",
                    &newTypedObject<SigTrace>)

std::atomic<int32_t> SigTrace::liveCount{0};

SigTrace::SigTrace()
{
    liveCount.fetch_add(1);
}

SigTrace::SigTrace(const SigTrace& other) : SigBase(other)
{
    liveCount.fetch_add(1);
}

SigTrace::~SigTrace()
{
    liveCount.fetch_sub(1);
}

std::string SigTrace::getText() const
{
    return std::string();
}

std::string SigTrace::getLine() const
{
    return "\n";
}

int32_t SigTrace::getLiveCount()
{
    return liveCount.load();
}

#include "ParserSignal.h"

#include "SignalType.h"
#include "TotabSignal.h"

TYPED_OBJECT_DEFINE(ParserSignal, SigBase, SignalType::KIND_SIGNAL, "ParserSignal")

ParserSignal::ParserSignal(const std::string& line) : line(line) {}

ParserSignal::~ParserSignal()
{
    clearTotabs();
}

void ParserSignal::setOwner(int32_t newOwner, int32_t queuePid)
{
    for (TotabSignal* signal : totabs)
        if (signal != nullptr)
            signal->setOwner(newOwner, queuePid);
    SigBase::setOwner(newOwner, queuePid);
}

void ParserSignal::appendLine(const std::string& text)
{
    line += ";" + text;
}

void ParserSignal::addTotab(TotabSignal*& signal)
{
    if (signal == nullptr)
        failed = true;
    totabs.push_back(signal);
    signal = nullptr;
}

void ParserSignal::addError(const std::string& text)
{
    failed = true;
    if (errorText.empty())
        errorText = text;
    else
        errorText += ";" + text;
}

TotabSignal* ParserSignal::getTotab(int32_t i) const
{
    return i >= 0 && i < count() ? totabs[static_cast<size_t>(i)] : nullptr;
}

TotabSignal* ParserSignal::takeTotab(int32_t i)
{
    if (i < 0 || i >= count())
        return nullptr;
    TotabSignal* signal = totabs[static_cast<size_t>(i)];
    totabs[static_cast<size_t>(i)] = nullptr;
    return signal;
}

TotabSignal* ParserSignal::cloneTotab(int32_t i) const
{
    TotabSignal* signal = getTotab(i);
    return signal != nullptr ? signalCast<TotabSignal>(signal->clone()) : nullptr;
}

void ParserSignal::clearTotabs()
{
    for (TotabSignal* signal : totabs)
        if (signal != nullptr)
            signal->free();
    totabs.clear();
}

void ParserSignal::reset(const std::string& newLine)
{
    line = newLine;
    errorText.clear();
    failed = false;
    clearTotabs();
}

bool ParserSignal::setParentSignal(SigBase* parent, int32_t holderPid)
{
    if (parentSignal != nullptr || holderPid == 0)
        return false;
    parentSignal = parent;
    parentHolder = holderPid;
    return true;
}

bool ParserSignal::releaseParentSignal(int32_t pid)
{
    if (pid != parentHolder)
        return false;
    parentHolder = 0;
    return true;
}

#include "CompressBaseSignal.h"

#include "SignalType.h"
#include "TotabSignal.h"

TYPED_OBJECT_DEFINE(CompressBaseSignal, SigBase, SignalType::KIND_SIGNAL, "CompressBaseSignal")

CompressBaseSignal::CompressBaseSignal(const std::string& bytes) : bytes(bytes) {}

CompressBaseSignal::CompressBaseSignal(TotabSignal* totab) : totab(totab) {}

CompressBaseSignal::~CompressBaseSignal()
{
    if (totab != nullptr)
        totab->free();
}

void CompressBaseSignal::setOwner(int32_t newOwner, int32_t queuePid)
{
    if (totab != nullptr)
        totab->setOwner(newOwner, queuePid);
    SigBase::setOwner(newOwner, queuePid);
}

TotabSignal* CompressBaseSignal::takeTotab()
{
    TotabSignal* taken = totab;
    totab = nullptr;
    return taken;
}

bool CompressBaseSignal::setParentSignal(SigBase* parent, int32_t holderPid)
{
    if (parentSignal != nullptr || holderPid == 0)
        return false;
    parentSignal = parent;
    parentHolder = holderPid;
    return true;
}

bool CompressBaseSignal::releaseParentSignal(int32_t pid)
{
    if (pid != parentHolder)
        return false;
    parentHolder = 0;
    return true;
}

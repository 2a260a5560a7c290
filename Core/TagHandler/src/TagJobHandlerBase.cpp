#include "TagJobHandlerBase.h"

#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "TagRegistrationSig.h"
#include "TagUnregistrationSig.h"
#include "VersionInfo.h"

TagJobHandlerBase::TagJobHandlerBase(const char* name, uint8_t priority, uint32_t stackSize)
    : AppProcess(name, priority, stackSize, 0)
{
}

void TagJobHandlerBase::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        tagHandlerPid.store(signal->getPid("TagHandler"));
    AppProcess::DefaultInitHandler(signal);
}

void TagJobHandlerBase::announceTag(int32_t block, const std::string& name, int32_t technology) const
{
    const std::string identity = VersionInfo::GetType() + ":" + VersionInfo::GetSerialNumber();
    OSUtil::Send(new TagRegistrationSig(block, name, technology, identity, GetPid()), getTagHandlerPid());
}

void TagJobHandlerBase::withdrawTag(int32_t block, const std::string& name) const
{
    OSUtil::Send(new TagUnregistrationSig(block, name), getTagHandlerPid());
}

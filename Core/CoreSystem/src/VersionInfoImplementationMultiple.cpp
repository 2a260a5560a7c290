#include "VersionInfoImplementationMultiple.h"

#include "OSUtilProcessInfo.h"

const char* const VersionInfoImplementationMultiple::DEFAULT_HOSTED_TYPE = "PxxzzK";

namespace
{
const char* const TYPE_KEY = "Type";
}  // namespace

VersionInfoImplementationMultiple::VersionInfoImplementationMultiple()
    : VersionInfoImplementationLocal(false), ownBlock(OSUtil::GetCurrentBlock())
{
    dynamicStore.Load();
}

VersionInfoImplementationMultiple::~VersionInfoImplementationMultiple() = default;

VersionInfoImplementationMultiple::HostedCore VersionInfoImplementationMultiple::hostedCoreOfCaller() const
{
    std::lock_guard<std::mutex> guard(hostedLock);
    return hostedCores.Get(OSUtil::GetCurrentBlock());
}

void VersionInfoImplementationMultiple::setHostedType(const std::string& type)
{
    {
        std::lock_guard<std::mutex> guard(hostedLock);
        const int32_t block = OSUtil::GetCurrentBlock();
        if (hostedCores.Contains(block))
            hostedCores.Get(block).type = type;
    }
    UpdateRevisionLetter();
}

bool VersionInfoImplementationMultiple::LoadType(const std::string& defaultType)
{
    if (OSUtil::GetCurrentBlock() == ownBlock)
        return VersionInfoImplementationLocal::LoadType(defaultType);
    const HostedCore core = hostedCoreOfCaller();
    if (core.name.empty())
        return false;
    setHostedType(dynamicStore.InitDynamicValue(core.name, TYPE_KEY, defaultType));
    return true;
}

bool VersionInfoImplementationMultiple::SetType(const std::string& text)
{
    if (OSUtil::GetCurrentBlock() == ownBlock)
        return VersionInfoImplementationLocal::SetType(text);
    const HostedCore core = hostedCoreOfCaller();
    if (core.name.empty())
        return false;
    dynamicStore.StoreDynamicValue(core.name, TYPE_KEY, text);
    setHostedType(text);
    return true;
}

std::string VersionInfoImplementationMultiple::GetType() const
{
    if (OSUtil::GetCurrentBlock() == ownBlock)
        return VersionInfoImplementationLocal::GetType();
    return hostedCoreOfCaller().type;
}

bool VersionInfoImplementationMultiple::SetOwnType(const std::string& text)
{
    return VersionInfoImplementationLocal::SetType(text);
}

std::string VersionInfoImplementationMultiple::GetOwnType() const
{
    return VersionInfoImplementationLocal::GetType();
}

void VersionInfoImplementationMultiple::Dump() const
{
    VersionInfoImplementationLocal::Dump();
    dynamicStore.Dump();
}

void VersionInfoImplementationMultiple::AddCore(const std::string& name)
{
    dynamicStore.Claim(name);
    std::string type;
    if (!dynamicStore.Lookup(name, TYPE_KEY, type))
        type = DEFAULT_HOSTED_TYPE;
    {
        std::lock_guard<std::mutex> guard(hostedLock);
        hostedCores.Insert(OSUtil::GetCurrentBlock(), HostedCore{name, type});
    }
    UpdateRevisionLetter();
}

void VersionInfoImplementationMultiple::RemoveCore()
{
    std::lock_guard<std::mutex> guard(hostedLock);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!hostedCores.Contains(block))
    {
        hostedCores.Get(block);  // the block map's "Block not found" panic
        return;
    }
    hostedCores.Remove(block);
}

void VersionInfoImplementationMultiple::VerifyInfo()
{
    dynamicStore.VerifyInfo();
}

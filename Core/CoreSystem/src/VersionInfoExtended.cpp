#include "VersionInfoExtended.h"

#include "VersionInfo.h"

void VersionInfoExtended::Create(int32_t coreType, const std::string&, const std::string&, const std::string&)
{
    VersionInfo::Init(coreType);
}

void VersionInfoExtended::Destroy()
{
    VersionInfo::Deinit();
}

void VersionInfoExtended::FinishStart() {}

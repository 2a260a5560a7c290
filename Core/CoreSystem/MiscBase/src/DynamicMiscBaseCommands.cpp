// The commands of the dynamic misc base.
#include "DynamicMiscBase.h"

#include "Clock.h"
#include "CoreConfiguration.h"
#include "GPInfoSignal.h"
#include "HostingCounters.h"
#include "LanConfiguration.h"
#include "MiscBaseCommandTable.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "ServiceSlot.h"
#include "TotabSignal.h"
#include "VersionInfo.h"
#include "VersionInfoExtended.h"

#include <cstdio>
#include <ctime>

namespace
{
constexpr int32_t REPLY_REFUSED = 502;
constexpr int32_t REPLY_NOT_ON_THIS_CORE = 506;
constexpr int32_t REPLY_NO_ENTRY = 300;
constexpr int32_t REPLY_NOT_TAKEN = 0;
constexpr int32_t REPLY_WRITE_FAILED = 104;
constexpr size_t MAX_NICK_NAME = 30;
constexpr size_t HOST_ID_LENGTH = 17;
constexpr size_t HOST_ID_SEPARATOR = 6;
constexpr int32_t NO_REMOVAL = -1;
constexpr const char* MAKER = "MORVANE TECHNOLOGIES";

enum Command : int32_t
{
    ACT_DATE_QUERY = MiscBaseCommandTable::TOKEN_FIRST,
    ACT_TIME_QUERY,
    GBFS_QUERY,
    GRRS_QUERY,
    GMRS_QUERY,
    SBI,
    SBI_QUERY,
    HOST,
    MBB,
    MBB_QUERY,
    HOST_QUERY,
    NAME,
    NAME_QUERY,
    MFGD_QUERY,
    MFD,
    HOSTING,
    HOSTING_QUERY,
    BOOT_RSET,
    BOOT_XFER,
    BOOT_STAT_QUERY,
    BOOT_COLD,
    HBLDN_QUERY,
    HREV_QUERY,
    HREVB_QUERY,
    IDN_QUERY,
    BLDN_QUERY,
    ABLDN_QUERY,
    VER_QUERY,
    REV_QUERY,
    REVB_QUERY,
    SER_QUERY,
    SER,
    AREV_QUERY,
    TIME_QUERY,
    TIME,
    DATE_QUERY,
    DATE,
    TYPE_QUERY,
    TYPE_NO_CHECK,
    BID_QUERY,
    BINFO_QUERY,
    COM_CONF_QUERY,
    COM_CONF,
    LAN_MAC_QUERY,
    LAN_IP_QUERY,
    LAN_IP,
    LAN_SM_QUERY,
    LAN_SM,
    LAN_GW_QUERY,
    LAN_GW,
    LAN_NAME_QUERY,
    LAN_NAME,
    LAN_FIRS_QUERY,
    LAN_NEXT_QUERY,
    TRGT_QUERY,
    MOMO_QUERY,
    OTYP_QUERY,
    OTYP,
    OTYP_OPTIONAL,
    TYPE,
    ABLD_QUERY,
    CTYP_QUERY,
};

void refuse(TotabSignal* signal, int32_t code)
{
    signal->setReplyCode(code);
    signal->setAck(0);
}

// A setting that the version information or the LAN service may refuse.
void acknowledge(TotabSignal* signal, bool taken)
{
    if (taken)
        signal->setAck(1);
    else
        refuse(signal, REPLY_NOT_TAKEN);
}

std::string buildText(uint32_t buildNumber)
{
    char text[16];
    (void)std::snprintf(text, sizeof text, "[%04u]", buildNumber % 10000);
    return text;
}

std::string revisionAndBuild(const std::string& revision, uint32_t buildNumber)
{
    return revision + " " + buildText(buildNumber);
}

// The alternate build number; empty when there is none.
std::string otherBuildText()
{
    return VersionInfo::GetOtherBuildNo().empty() ? std::string() : buildText(VersionInfo::GetOtherBuildNoValue());
}

std::string coreTypeName(int32_t coreType)
{
    static const char* const names[] = {"resident", "local module", "Morvane slave resident",
                                        "Morvane slave", "DQN slave", "OEM slave"};
    return coreType >= 3 && coreType <= 8 ? names[coreType - 3] : "";
}

// Seconds of the local calendar time as year, month (1 to 12), day, hour, minute, second.
void localFields(int64_t seconds, int32_t fields[6])
{
    const time_t local = static_cast<time_t>(seconds + Clock::HostZoneOffsetSeconds());
    struct tm parts = {};
    (void)gmtime_r(&local, &parts);
    const int32_t values[6] = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                               parts.tm_hour,        parts.tm_min,     parts.tm_sec};
    for (int i = 0; i < 6; ++i)
        fields[i] = values[i];
}

int64_t fromLocalFields(const int32_t fields[6])
{
    struct tm parts = {};
    parts.tm_year = fields[0] - 1900;
    parts.tm_mon = fields[1] - 1;
    parts.tm_mday = fields[2];
    parts.tm_hour = fields[3];
    parts.tm_min = fields[4];
    parts.tm_sec = fields[5];
    return static_cast<int64_t>(timegm(&parts)) - Clock::HostZoneOffsetSeconds();
}
}  // namespace

void DynamicMiscBase::handleCommand(TotabSignal* signal)
{
    const int32_t token = signal->getToken();
    const bool known = token == MiscBaseCommandTable::TOKEN_LOAD_STATE ||
                       (token >= MiscBaseCommandTable::TOKEN_FIRST && token <= CTYP_QUERY);
    if (!known)
        signal->setAck(0);
    else if (!MiscBaseCommandTable::worksOn(token, coreType))
        refuse(signal, REPLY_NOT_ON_THIS_CORE);
    else
    {
        signal->setAck(1);
        (void)(runIdentityCommand(signal) || runSettingCommand(signal) || runCommand(signal));
    }
    signal->ReturnToSender();
}

// The queries of version texts, which also set the reply text to their answer.
bool DynamicMiscBase::runIdentityCommand(TotabSignal* signal)
{
    std::string answer;
    switch (signal->getToken())
    {
    case HBLDN_QUERY:
        answer = buildText(static_cast<uint32_t>(VersionInfoExtended::GetBuildNumberValue()));
        break;
    case HREV_QUERY:
        answer = VersionInfoExtended::GetRevision();
        break;
    case HREVB_QUERY:
        answer = revisionAndBuild(VersionInfoExtended::GetRevision(),
                                  static_cast<uint32_t>(VersionInfoExtended::GetBuildNumberValue()));
        break;
    case IDN_QUERY:
        answer = std::string(MAKER) + "," + VersionInfo::GetType() + "," + VersionInfo::GetSerialNumber() + "," +
                 VersionInfo::GetRevision();
        break;
    case BLDN_QUERY:
        answer = buildText(VersionInfo::GetBuildNoValue());
        break;
    case ABLDN_QUERY:
    case ABLD_QUERY:
        answer = otherBuildText();
        break;
    case VER_QUERY:
        answer = VersionInfo::GetBuildDate() + " " + VersionInfo::GetBuildUser() + "," + VersionInfo::GetBuildPath() +
                 "," + VersionInfo::GetRevision() + buildText(VersionInfo::GetBuildNoValue());
        break;
    case REV_QUERY:
        answer = VersionInfo::GetRevision();
        break;
    case REVB_QUERY:
        answer = revisionAndBuild(VersionInfo::GetRevision(), VersionInfo::GetBuildNoValue());
        break;
    case SER_QUERY:
        answer = VersionInfo::GetSerialNumber();
        break;
    case AREV_QUERY:
        answer = VersionInfo::GetOtherRevision();
        break;
    case TYPE_QUERY:
        answer = VersionInfo::GetType();
        break;
    case OTYP_QUERY:
        answer = VersionInfo::GetOrigType();
        break;
    default:
        return false;
    }
    signal->setStr(answer.c_str(), 0, 0);
    signal->setOutStr("%s", answer.c_str());
    return true;
}

// The settings of the module identity and of the LAN.
bool DynamicMiscBase::runSettingCommand(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case SBI:
        if (signal->getStr(0, 0)[0] != '\0')
            supplementaryBoardInfo = signal->getStr(0, 0);
        return true;
    case MBB:
        if (signal->getStr(2, 0)[0] != '\0')
            VersionInfo::SetBoardInfo(signal->getStr(2, 0));
        return true;
    case NAME:
    {
        const std::string name = signal->getStr(0, 0);
        if (name.size() > MAX_NICK_NAME)
            refuse(signal, REPLY_REFUSED);
        else if (!VersionInfo::SetNickName(name))
            refuse(signal, REPLY_WRITE_FAILED);  // the name fits: only its file could not be written
        return true;
    }
    case MFD:
        VersionInfo::SetManufactDate(static_cast<uint32_t>(signal->getInt(0, 0)));
        return true;
    case SER:
        if (!VersionInfo::SetSerialNumber(signal->getStr(0, 0)))
            refuse(signal, REPLY_REFUSED);
        return true;
    case TYPE_NO_CHECK:
        acknowledge(signal, VersionInfo::SetType(signal->getStr(0, 0)));
        return true;
    case TYPE:
        if (!CoreConfiguration::Exists() || !CoreConfiguration::Current()->CheckType(signal->getStr(0, 0)))
            refuse(signal, REPLY_REFUSED);
        else
            acknowledge(signal, VersionInfo::SetType(signal->getStr(0, 0)));
        return true;
    case OTYP:
        acknowledge(signal, VersionInfo::IsValidProductNumber(signal->getStr(0, 0)) &&
                                VersionInfo::SetOrigType(signal->getStr(0, 0)));
        return true;
    case OTYP_OPTIONAL:
        if (!signal->hasArg(0))
            VersionInfo::ClearOrigType();
        else
            acknowledge(signal, VersionInfo::IsValidProductNumber(signal->getStr(0, 0)) &&
                                    VersionInfo::SetOrigType(signal->getStr(0, 0)));
        return true;
    case BOOT_COLD:
        VersionInfo::SetColdStart(true);
        return true;
    case LAN_IP:
        acknowledge(signal, LanConfiguration::SetIpAddress(signal->getStr(0, 0)));
        return true;
    case LAN_SM:
        acknowledge(signal, LanConfiguration::SetSubnetMask(signal->getStr(0, 0)));
        return true;
    case LAN_GW:
        acknowledge(signal, LanConfiguration::SetGateway(signal->getStr(0, 0)));
        return true;
    case LAN_NAME:
        (void)LanConfiguration::SetHostName(signal->getStr(0, 0));
        return true;
    case COM_CONF:
        return true;
    default:
        return false;
    }
}

bool DynamicMiscBase::runCommand(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case ACT_DATE_QUERY:
    case DATE_QUERY:
    {
        int32_t fields[6];
        localFields(OSUtil::GetTime(), fields);
        for (uint32_t i = 0; i < 6; ++i)
            signal->setInt(fields[i], i, 0);
        signal->setOutStr("DATE %u, %u, %u, %u, %u, %u", static_cast<unsigned>(fields[0]),
                          static_cast<unsigned>(fields[1]), static_cast<unsigned>(fields[2]),
                          static_cast<unsigned>(fields[3]), static_cast<unsigned>(fields[4]),
                          static_cast<unsigned>(fields[5]));
        return true;
    }
    case ACT_TIME_QUERY:
    case TIME_QUERY:
        signal->setInt(static_cast<int32_t>(OSUtil::GetTime()), 0, 0);
        return true;
    case TIME:
    {
        const int32_t seconds = signal->getInt(0, 0);
        setTime(seconds, true);
        signal->setOutStr("TIME %u", static_cast<unsigned>(seconds));
        return true;
    }
    case DATE:
    {
        int32_t fields[6];
        for (uint32_t i = 0; i < 6; ++i)
            fields[i] = signal->getInt(i, 0);
        const int64_t seconds = fromLocalFields(fields);
        setTime(seconds, true);
        signal->setOutStr("TIME %u", static_cast<unsigned>(seconds));
        return true;
    }
    case GBFS_QUERY:
        signal->setStr(VersionInfo::GetFeatures().c_str(), 0, 0);
        return true;
    case GRRS_QUERY:
        signal->setStr(VersionInfo::GetResidentField().c_str(), 0, 0);
        return true;
    case GMRS_QUERY:
        signal->setStr(VersionInfo::GetMain().c_str(), 0, 0);
        return true;
    case TRGT_QUERY:
    {
        const std::string target = VersionInfo::GetTarget();
        signal->setStr(target.empty() ? "UNKNOWN" : target.c_str(), 0, 0);
        return true;
    }
    case SBI_QUERY:
        signal->setStr(supplementaryBoardInfo.c_str(), 0, 0);
        return true;
    case MBB_QUERY:
        signal->setStr("MacAddress", 0, 0);
        signal->setStr("BoardIdentity", 1, 0);
        signal->setStr(VersionInfo::GetBoardInfo().c_str(), 2, 0);
        return true;
    case BID_QUERY:
        signal->setStr(VersionInfo::GetBoardId().c_str(), 0, 0);
        return true;
    case BINFO_QUERY:
        signal->setStr(VersionInfo::GetBoardInfo().c_str(), 0, 0);
        return true;
    case HOST:
        hostCommand(signal);
        return true;
    case HOST_QUERY:
        signal->setStr((VersionInfoExtended::GetOwnType() + ":" + VersionInfoExtended::GetSerialNumber()).c_str(), 0, 0);
        return true;
    case NAME_QUERY:
        signal->setStr(VersionInfo::GetNickName().c_str(), 0, 0);
        return true;
    case MFGD_QUERY:
        signal->setInt(static_cast<int32_t>(VersionInfo::GetManufactDate()), 0, 0);
        return true;
    case HOSTING:
        hostingCommand(signal);
        return true;
    case HOSTING_QUERY:
    {
        const HostingCounters* counters = ServiceSlot<HostingCounters>::Get();
        signal->setInt(counters != nullptr ? counters->getMaxHostedCores() : 0, 0, 0);
        return true;
    }
    case BOOT_RSET:
        bootCommand(signal, Action::RESTART);
        return true;
    case BOOT_XFER:
        bootCommand(signal, Action::SWITCH_FIRMWARE);
        return true;
    case BOOT_STAT_QUERY:
        signal->setStr("N.A.", 0, 0);
        return true;
    case COM_CONF_QUERY:
        signal->setStr(signal->hasArg(0) ? "" : "none, none, none, none, none", 1, 0);
        return true;
    case LAN_MAC_QUERY:
        signal->setStr(LanConfiguration::GetMacAddress().c_str(), 0, 0);
        return true;
    case LAN_IP_QUERY:
        signal->setStr(LanConfiguration::GetIpAddress().c_str(), 0, 0);
        return true;
    case LAN_SM_QUERY:
        signal->setStr(LanConfiguration::GetSubnetMask().c_str(), 0, 0);
        return true;
    case LAN_GW_QUERY:
        signal->setStr(LanConfiguration::GetGateway().c_str(), 0, 0);
        return true;
    case LAN_NAME_QUERY:
        signal->setStr(LanConfiguration::GetHostName().c_str(), 0, 0);
        return true;
    case LAN_FIRS_QUERY:
    {
        std::string entry;
        (void)LanConfiguration::GetFirstEntry(entry);
        signal->setInt(0, 0, 0);
        signal->setStr(entry.c_str(), 1, 0);
        return true;
    }
    case LAN_NEXT_QUERY:
    {
        auto index = static_cast<uint32_t>(signal->getInt(0, 0));
        std::string entry;
        if (!LanConfiguration::GetNextEntry(index, entry))
            refuse(signal, REPLY_NO_ENTRY);
        else
        {
            signal->setInt(static_cast<int32_t>(index), 0, 0);
            signal->setStr(entry.c_str(), 1, 0);
        }
        return true;
    }
    case MOMO_QUERY:
        signal->setInt(moduleMode(), 0, 0);
        return true;
    case CTYP_QUERY:
        signal->setStr(coreTypeName(coreType).c_str(), 0, 0);
        return true;
    case MiscBaseCommandTable::TOKEN_LOAD_STATE:
        if (loadState == -1)
            refuse(signal, REPLY_NOT_ON_THIS_CORE);
        else
        {
            signal->setInt(loadState, 0, 0);
            signal->setInt(loadError, 1, 0);
        }
        return true;
    default:
        return false;
    }
}

void DynamicMiscBase::hostCommand(TotabSignal* signal)
{
    const std::string identity = signal->getStr(0, 0);
    if (identity.size() != HOST_ID_LENGTH || identity[HOST_ID_SEPARATOR] != ':')
    {
        refuse(signal, REPLY_REFUSED);
        return;
    }
    // Only the cores of a slave with a proxy keep a host identity.
    if (coreType == 5 || coreType == 6)
        VersionInfoExtended::SetHostID(identity.substr(0, HOST_ID_SEPARATOR), identity.substr(HOST_ID_SEPARATOR + 1));
    const int32_t delay = signal->hasArg(1) ? signal->getInt(1, 0) : static_cast<int32_t>(HOST_REMOVAL_MS / 1000);
    if (delay == NO_REMOVAL)
        return;
    startAction(Action::REMOVE_HOSTED_CORE, delay == 0 ? HOST_REMOVAL_NOW_MS : static_cast<uint32_t>(delay) * 1000);
}

void DynamicMiscBase::hostingCommand(TotabSignal* signal)
{
    HostingLimits* limits = ServiceSlot<HostingLimits>::Get();
    if (limits == nullptr)
    {
        refuse(signal, REPLY_NOT_TAKEN);
        return;
    }
    const int before = limits->getMaxHostedCores();
    if (signal->hasArg(0))
        limits->setMaxHostedCores(static_cast<uint8_t>(signal->getInt(0, 0)));
    else
        limits->resetMaxHostedCores();
    const int after = limits->getMaxHostedCores();
    if (staticMiscMainPid != -1 && after != before)
        OSUtil::Send(new GPInfoSignal(0, GetPid(),
                                      "cfg max slaves: " + std::to_string(before) + " -> " + std::to_string(after)),
                     staticMiscMainPid);
}

void DynamicMiscBase::bootCommand(TotabSignal* signal, Action action)
{
    int32_t delay = BOOT_DELAY_S;
    if (signal->hasArg(0))
        delay = signal->getInt(0, 0);
    else
        signal->setInt(BOOT_DELAY_S, 0, 0);
    if (action == Action::SWITCH_FIRMWARE)
        (void)signal->setInt(VersionInfo::IsResident() ? 0 : 1, 1, 0);
    startAction(action, static_cast<uint32_t>(delay) * 1000);
}

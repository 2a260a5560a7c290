#include "VersionInfoImplementationSlaveSimple.h"

#include "Assertion.h"
#include "TraceForced.h"
#include "VersionStore.h"

namespace
{
const char* const NOT_IMPLEMENTED = "feature not implemented";
constexpr size_t TYPE_LENGTH = 6;

const char* flagText(bool flag)
{
    return flag ? "1" : "0";
}

std::string notImplemented()
{
    PANIC(NOT_IMPLEMENTED);
    return std::string();
}
}  // namespace

VersionInfoImplementationSlaveSimple::VersionInfoImplementationSlaveSimple(bool resident, const std::string& slaveType,
                                                                           const std::string& serial)
    : VersionInfoImplementation(resident), mainAvailable(false), residentAvailable(false)
{
    revision = "U.00.00";
    resRevision = "U.00.00";
    buildNo = "0000";
    resBuildNo = "0000";
    type = slaveType.substr(0, TYPE_LENGTH);
    serNo = serial;
    coldStart = false;
    manufactDate = "1234567890";
    boardInfo = "TARGET=SLAVE";
}

VersionInfoImplementationSlaveSimple::~VersionInfoImplementationSlaveSimple() = default;

std::string* VersionInfoImplementationSlaveSimple::textOf(ValueIndex index)
{
    switch (index)
    {
    case REVISION:
        return &revision;
    case BUILD_NO:
        return &buildNo;
    case RES_REVISION:
        return &resRevision;
    case RES_BUILD_NO:
        return &resBuildNo;
    case BUILD_DATE:
        return &buildDate;
    case BUILD_PATH:
        return &buildPath;
    case BUILD_USER:
        return &buildUser;
    case MANUFACT_DATE:
        return &manufactDate;
    case BOARD_ID:
        return &boardId;
    case TARGET:
        return &boardInfo;
    case ORIG_TYPE:
        return &origType;
    default:
        return nullptr;
    }
}

void VersionInfoImplementationSlaveSimple::learnValue(ValueIndex index, const std::string& text)
{
    if (std::string* value = textOf(index))
        *value = text;
}

void VersionInfoImplementationSlaveSimple::learnFlag(ValueIndex index, bool flag)
{
    switch (index)
    {
    case COLD_START:
        coldStart = flag;
        break;
    case MAIN_AVAILABLE:
        mainAvailable = flag;
        break;
    case RESIDENT_AVAILABLE:
        residentAvailable = flag;
        break;
    default:
        break;
    }
}

bool VersionInfoImplementationSlaveSimple::setText(ValueIndex index, const std::string& text)
{
    learnValue(index, text);
    valueChanged(index, text);
    return true;
}

void VersionInfoImplementationSlaveSimple::valueChanged(ValueIndex, const std::string&) {}

void VersionInfoImplementationSlaveSimple::checkReadable() const {}

std::string VersionInfoImplementationSlaveSimple::readText(const std::string& value) const
{
    checkReadable();
    return value;
}

bool VersionInfoImplementationSlaveSimple::readFlag(bool value) const
{
    checkReadable();
    return value;
}

bool VersionInfoImplementationSlaveSimple::SetOwnRevision(const std::string& text) { return setText(REVISION, text); }
bool VersionInfoImplementationSlaveSimple::SetMainRevision(const std::string& text) { return setText(REVISION, text); }
std::string VersionInfoImplementationSlaveSimple::GetRevision() const
{
    return readText(VersionInfoImplementation::GetRevision());
}
bool VersionInfoImplementationSlaveSimple::SetOwnBuildNo(const std::string& text) { return setText(BUILD_NO, text); }
bool VersionInfoImplementationSlaveSimple::SetMainBuildNo(const std::string& text) { return setText(BUILD_NO, text); }
std::string VersionInfoImplementationSlaveSimple::GetBuildNo() const { return readText(buildNo); }
bool VersionInfoImplementationSlaveSimple::SetOwnResRevision(const std::string& text)
{
    return setText(RES_REVISION, text);
}
bool VersionInfoImplementationSlaveSimple::SetResRevision(const std::string& text) { return setText(RES_REVISION, text); }
std::string VersionInfoImplementationSlaveSimple::GetResRevision() const
{
    return readText(VersionInfoImplementation::GetResRevision());
}
bool VersionInfoImplementationSlaveSimple::SetOwnResBuildNo(const std::string& text)
{
    return setText(RES_BUILD_NO, text);
}
bool VersionInfoImplementationSlaveSimple::SetResBuildNo(const std::string& text) { return setText(RES_BUILD_NO, text); }
std::string VersionInfoImplementationSlaveSimple::GetResBuildNo() const { return readText(resBuildNo); }
std::string VersionInfoImplementationSlaveSimple::GetPrevRevision() const { return notImplemented(); }
std::string VersionInfoImplementationSlaveSimple::GetPrevBuildNo() const { return notImplemented(); }
bool VersionInfoImplementationSlaveSimple::LoadType(const std::string&) { return true; }

bool VersionInfoImplementationSlaveSimple::SetType(const std::string& text)
{
    type = text;
    return true;
}

bool VersionInfoImplementationSlaveSimple::SetSerNo(const std::string& text)
{
    serNo = text;
    return true;
}

void VersionInfoImplementationSlaveSimple::SetBuildDate(const std::string& text) { setText(BUILD_DATE, text); }
std::string VersionInfoImplementationSlaveSimple::GetBuildDate() const { return readText(buildDate); }
void VersionInfoImplementationSlaveSimple::SetBuildUser(const std::string& text) { setText(BUILD_USER, text); }
std::string VersionInfoImplementationSlaveSimple::GetBuildUser() const { return readText(buildUser); }
void VersionInfoImplementationSlaveSimple::SetBuildPath(const std::string& text) { setText(BUILD_PATH, text); }
std::string VersionInfoImplementationSlaveSimple::GetBuildPath() const { return readText(buildPath); }

bool VersionInfoImplementationSlaveSimple::SetColdStart(bool flag)
{
    coldStart = flag;
    valueChanged(COLD_START, flagText(flag));
    return true;
}

bool VersionInfoImplementationSlaveSimple::GetColdStart() const { return readFlag(coldStart); }
bool VersionInfoImplementationSlaveSimple::SetManufactDate(const std::string& text)
{
    return setText(MANUFACT_DATE, text);
}
std::string VersionInfoImplementationSlaveSimple::GetManufactDate() const { return readText(manufactDate); }
bool VersionInfoImplementationSlaveSimple::SetOrigType(const std::string& text) { return setText(ORIG_TYPE, text); }
std::string VersionInfoImplementationSlaveSimple::GetOrigType() const { return readText(origType); }

bool VersionInfoImplementationSlaveSimple::SetTrueType(const std::string& text)
{
    trueType = text;
    return true;
}

bool VersionInfoImplementationSlaveSimple::SetLastType(const std::string& text)
{
    lastType = text;
    return true;
}

bool VersionInfoImplementationSlaveSimple::SetLastSerNo(const std::string& text)
{
    lastSerNo = text;
    return true;
}

bool VersionInfoImplementationSlaveSimple::SetNickName(const std::string& text)
{
    if (text.size() > VersionStore::MAX_VALUE_LENGTH)
        return false;
    nickName = text;
    return true;
}
void VersionInfoImplementationSlaveSimple::SetBoardId(const std::string& text) { setText(BOARD_ID, text); }
std::string VersionInfoImplementationSlaveSimple::GetBoardId() const { return readText(boardId); }
bool VersionInfoImplementationSlaveSimple::SetBoardInfo(const std::string& text) { return setText(TARGET, text); }
std::string VersionInfoImplementationSlaveSimple::GetBoardInfo() const { return readText(boardInfo); }
bool VersionInfoImplementationSlaveSimple::IsMainAvailable() const { return readFlag(mainAvailable); }
bool VersionInfoImplementationSlaveSimple::IsResidentAvailable() const { return readFlag(residentAvailable); }
void VersionInfoImplementationSlaveSimple::SetMainAvailable(bool flag) { mainAvailable = flag; }
void VersionInfoImplementationSlaveSimple::SetResidentAvailable(bool flag) { residentAvailable = flag; }

void VersionInfoImplementationSlaveSimple::Dump() const
{
    TRACE_FORCE_STREAM("Slave Version Info: " << type << ":" << serNo);
    TRACE_FORCE_STREAM("rev " << revision << " bln " << buildNo << " res rev " << resRevision << " res bln "
                              << resBuildNo << " " << boardInfo);
}

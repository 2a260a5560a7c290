#include "VersionInfo.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "ForcedDebugRevision.h"
#include "OSUtilProcessInfo.h"
#include "StringTokenizer.h"
#include "TextHelper.h"
#include "TraceForced.h"
#include "VersionInfoCommands.h"
#include "VersionInfoImplementationLocal.h"

#include <atomic>
#include <cctype>
#include <mutex>

namespace
{
const char* const INVALID_CORE_TYPE = "invalid core type for VersionInfo";
const char* const RESIDENT_MARK = "-R";

struct TableEntry
{
    VersionInfoImplementation* implementation = nullptr;
    int coreType = 0;
};

// The implementations of the cores by block. Written only when a core starts or ends.
BlockMap<TableEntry>& table()
{
    static BlockMap<TableEntry> entries;
    return entries;
}

// The implementation entered last, for callers outside every core that has one.
std::atomic<VersionInfoImplementation*>& fallback()
{
    static std::atomic<VersionInfoImplementation*> implementation{nullptr};
    return implementation;
}

int32_t callingBlock()
{
    return OSUtil::GetCurrentBlock();
}

// The calling block's implementation; the block map's "Block not found" panic and null without one.
VersionInfoImplementation* own()
{
    return table().Get(callingBlock()).implementation;
}

VersionInfoImplementation* ownOrFallback()
{
    const int32_t block = callingBlock();
    return table().Contains(block) ? table().Get(block).implementation : fallback().load();
}

VersionInfoImplementation* ofBlock(int32_t block)
{
    if (block == -1)
        block = callingBlock();
    return table().Contains(block) ? table().Get(block).implementation : nullptr;
}

// Calls the operation on the implementation; without one the answer is an empty value.
template <typename Result, typename... Parameters, typename... Arguments>
Result call(VersionInfoImplementation* implementation, Result (VersionInfoImplementation::*operation)(Parameters...),
            Arguments&&... arguments)
{
    if (implementation == nullptr)
        return Result();
    return (implementation->*operation)(std::forward<Arguments>(arguments)...);
}

template <typename Result>
Result call(VersionInfoImplementation* implementation, Result (VersionInfoImplementation::*operation)() const)
{
    if (implementation == nullptr)
        return Result();
    return (implementation->*operation)();
}

bool isResident(VersionInfoImplementation* implementation)
{
    return implementation != nullptr && implementation->IsResident();
}

// The operation for the running firmware or for the other one, chosen by the resident flag.
template <typename Operation>
Operation byResident(VersionInfoImplementation* implementation, Operation forResident, Operation forMain)
{
    return isResident(implementation) ? forResident : forMain;
}

std::string markedType(VersionInfoImplementation* implementation,
                       std::string (VersionInfoImplementation::*getter)() const)
{
    if (implementation == nullptr)
        return std::string();
    return (implementation->*getter)() + (implementation->IsResident() ? RESIDENT_MARK : "");
}

// The decimal value of a text with the 32-bit ranges of the text helpers (a range error reads as
// 0xFFFFFFFF); 0 for a text without a number.
uint32_t decimalValue(const std::string& text)
{
    unsigned value = 0;
    StringTokenizer(text, " \t").GetUnsignedDec(0, value);
    return value;
}

bool isLocalCoreType(int coreType)
{
    return coreType == VersionInfo::CORE_RESIDENT || coreType == VersionInfo::CORE_MAIN;
}

std::string boardField(VersionInfoImplementation* implementation, const char* key)
{
    std::string value;
    VersionInfo::ExtractField(call(implementation, &VersionInfoImplementation::GetBoardInfo), key, ',', value);
    return value;
}

std::vector<std::string> tokensOf(const std::string& text, const std::string& separators)
{
    const StringTokenizer tokens(text, separators);
    std::vector<std::string> words;
    for (unsigned index = 0; index < tokens.Count(); ++index)
        words.emplace_back(tokens.At(index));
    return words;
}

bool isAlpha(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool isAlphaNumeric(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}
} // namespace

// ---- Set-up ----

void VersionInfo::Init(int coreType)
{
    if (!isLocalCoreType(coreType))
    {
        PANIC(INVALID_CORE_TYPE);
        return;
    }
    static std::once_flag commandRegistered;
    std::call_once(commandRegistered, &RegisterBoardInfoCommand);
    auto* implementation = new VersionInfoImplementationLocal(coreType == CORE_RESIDENT);
    if (!AddImplementation(implementation, coreType))
        delete implementation;
}

void VersionInfo::Deinit()
{
    const int32_t block = callingBlock();
    if (!table().Contains(block))
    {
        table().Get(block);  // the block map's "Block not found" panic
        return;
    }
    if (!isLocalCoreType(table().Get(block).coreType))
    {
        PANIC(INVALID_CORE_TYPE);
        return;
    }
    delete RemoveImplementation();
}

bool VersionInfo::AddImplementation(VersionInfoImplementation* implementation, int coreType)
{
    const int32_t block = callingBlock();
    table().Insert(block, {implementation, coreType});
    if (!table().Contains(block))
        return false;
    fallback() = implementation;
    return true;
}

VersionInfoImplementation* VersionInfo::RemoveImplementation()
{
    const int32_t block = callingBlock();
    VersionInfoImplementation* implementation = table().Get(block).implementation;
    table().Remove(block);
    if (fallback() == implementation)
    {
        VersionInfoImplementation* replacement = nullptr;
        for (int slot = 0; slot < BlockMap<TableEntry>::SLOT_COUNT && replacement == nullptr; ++slot)
            if (table().SlotAt(slot).block != BlockMap<TableEntry>::FREE_BLOCK)
                replacement = table().SlotAt(slot).value.implementation;
        fallback() = replacement;
    }
    return implementation;
}

int VersionInfo::GetCoreType()
{
    return table().Get(callingBlock()).coreType;
}

bool VersionInfo::IsKnownBlock(int32_t block)
{
    return table().Contains(block == -1 ? callingBlock() : block);
}

VersionInfoImplementation* VersionInfo::GetImplementation(int32_t block)
{
    return table().Get(block == -1 ? callingBlock() : block).implementation;
}

void VersionInfo::DumpBlock(int32_t block)
{
    VersionInfoImplementation* implementation = ofBlock(block);
    if (implementation == nullptr)
    {
        TRACE_FORCE_STREAM("didn't find blockID " << block << " for dumping version info");
        return;
    }
    implementation->Dump();
}

// ---- Running firmware and the other firmware ----

std::string VersionInfo::GetRevision()
{
    VersionInfoImplementation* implementation = own();
    return call(implementation, byResident(implementation, &VersionInfoImplementation::GetResRevision,
                                           &VersionInfoImplementation::GetRevision));
}

std::string VersionInfo::GetBuildNo()
{
    VersionInfoImplementation* implementation = own();
    return call(implementation, byResident(implementation, &VersionInfoImplementation::GetResBuildNo,
                                           &VersionInfoImplementation::GetBuildNo));
}

uint32_t VersionInfo::GetBuildNoValue()
{
    return decimalValue(GetBuildNo());
}

std::string VersionInfo::GetOtherRevision()
{
    VersionInfoImplementation* implementation = own();
    return call(implementation, byResident(implementation, &VersionInfoImplementation::GetRevision,
                                           &VersionInfoImplementation::GetResRevision));
}

std::string VersionInfo::GetOtherBuildNo()
{
    VersionInfoImplementation* implementation = own();
    return call(implementation, byResident(implementation, &VersionInfoImplementation::GetBuildNo,
                                           &VersionInfoImplementation::GetResBuildNo));
}

uint32_t VersionInfo::GetOtherBuildNoValue()
{
    return decimalValue(GetOtherBuildNo());
}

void VersionInfo::SetRevision(const std::string& text)
{
    VersionInfoImplementation* implementation = own();
    call(implementation, byResident(implementation, &VersionInfoImplementation::SetOwnResRevision,
                                    &VersionInfoImplementation::SetOwnRevision),
         text);
}

void VersionInfo::SetBuildNo(const std::string& text)
{
    VersionInfoImplementation* implementation = own();
    call(implementation, byResident(implementation, &VersionInfoImplementation::SetOwnResBuildNo,
                                    &VersionInfoImplementation::SetOwnBuildNo),
         text);
}

void VersionInfo::SetOtherVersion(const std::string& revision, const std::string& buildNo)
{
    VersionInfoImplementation* implementation = own();
    call(implementation, byResident(implementation, &VersionInfoImplementation::SetMainRevision,
                                    &VersionInfoImplementation::SetResRevision),
         revision);
    call(implementation, byResident(implementation, &VersionInfoImplementation::SetMainBuildNo,
                                    &VersionInfoImplementation::SetResBuildNo),
         buildNo);
}

std::string VersionInfo::GetPrevRevision()
{
    return call(own(), &VersionInfoImplementation::GetPrevRevision);
}

std::string VersionInfo::GetPrevBuildNo()
{
    return call(own(), &VersionInfoImplementation::GetPrevBuildNo);
}

bool VersionInfo::IsNewRevision()
{
    VersionInfoImplementation* implementation = own();
    if (implementation == nullptr)
        return false;
    return implementation->GetPrevRevision() != implementation->GetRevision() ||
           implementation->GetPrevBuildNo() != implementation->GetBuildNo();
}

bool VersionInfo::IsResident()
{
    return isResident(own());
}

bool VersionInfo::IsDebugVersion()
{
    const int32_t block = callingBlock();
    VersionInfoImplementation* implementation = nullptr;
    if (table().Contains(block))
        implementation = table().Get(block).implementation;
    else if (table().SlotAt(0).block != BlockMap<TableEntry>::FREE_BLOCK)
        implementation = table().SlotAt(0).value.implementation;
    if (implementation == nullptr)
    {
        PANIC("VersionInfo::IsDebugVersion() called too early.");
        return false;
    }
    const std::string revision =
        implementation->IsResident() ? implementation->GetResRevision() : implementation->GetRevision();
    const unsigned first = revision.empty() ? 0 : static_cast<unsigned char>(revision[0]);
    if (first >= 'T' && first <= 127)
        return true;
    return IsForcedDebugRevision(revision);
}

bool VersionInfo::IsForcedDebugRevision(const std::string& revision)
{
    return ForcedDebugRevision::IsForced(revision);
}

void VersionInfo::SetBuildDate(const std::string& text)
{
    call(own(), &VersionInfoImplementation::SetBuildDate, text);
}

std::string VersionInfo::GetBuildDate()
{
    return call(own(), &VersionInfoImplementation::GetBuildDate);
}

void VersionInfo::SetBuildUser(const std::string& text)
{
    call(own(), &VersionInfoImplementation::SetBuildUser, text);
}

std::string VersionInfo::GetBuildUser()
{
    return call(own(), &VersionInfoImplementation::GetBuildUser);
}

void VersionInfo::SetBuildPath(const std::string& text)
{
    call(own(), &VersionInfoImplementation::SetBuildPath, text);
}

std::string VersionInfo::GetBuildPath()
{
    return call(own(), &VersionInfoImplementation::GetBuildPath);
}

// ---- Identity of the module ----

std::string VersionInfo::GetType(int32_t block)
{
    return markedType(ofBlock(block), &VersionInfoImplementation::GetType);
}

std::string VersionInfo::GetOwnType()
{
    return markedType(ownOrFallback(), &VersionInfoImplementation::GetOwnType);
}

std::string VersionInfo::GetPlainType()
{
    return call(own(), &VersionInfoImplementation::GetType);
}

void VersionInfo::LoadType(const std::string& defaultType)
{
    call(own(), &VersionInfoImplementation::LoadType, defaultType);
}

bool VersionInfo::SetType(const std::string& productNumber)
{
    if (!IsValidProductNumber(productNumber))
        return false;
    call(own(), &VersionInfoImplementation::SetType, productNumber);
    return true;
}

bool VersionInfo::SetOwnType(const std::string& productNumber)
{
    if (!IsValidProductNumber(productNumber))
        return false;
    call(ownOrFallback(), &VersionInfoImplementation::SetOwnType, productNumber);
    return true;
}

std::string VersionInfo::GetSerialNumber(int32_t block)
{
    return call(block == -1 ? ownOrFallback() : ofBlock(block), &VersionInfoImplementation::GetSerNo);
}

bool VersionInfo::SetSerialNumber(const std::string& serial)
{
    if (!IsValidSerialNumber(serial))
        return false;
    call(ownOrFallback(), &VersionInfoImplementation::SetSerNo, ToUpper(serial));
    return true;
}

std::string VersionInfo::GetLastSerialNumber()
{
    return call(ownOrFallback(), &VersionInfoImplementation::GetLastSerNo);
}

bool VersionInfo::SetLastSerialNumber(const std::string& serial)
{
    if (!IsValidSerialNumber(serial))
        return false;
    call(ownOrFallback(), &VersionInfoImplementation::SetLastSerNo, ToUpper(serial));
    return true;
}

std::string VersionInfo::GetLastType()
{
    return call(ownOrFallback(), &VersionInfoImplementation::GetLastType);
}

bool VersionInfo::SetLastType(const std::string& productNumber)
{
    if (!IsValidProductNumber(productNumber))
        return false;
    call(ownOrFallback(), &VersionInfoImplementation::SetLastType, productNumber);
    return true;
}

std::string VersionInfo::GetTrueType()
{
    return call(ownOrFallback(), &VersionInfoImplementation::GetTrueType);
}

bool VersionInfo::SetTrueType(const std::string& productNumber)
{
    if (!IsValidProductNumber(productNumber))
        return false;
    call(ownOrFallback(), &VersionInfoImplementation::SetTrueType, productNumber);
    return true;
}

std::string VersionInfo::GetOrigType()
{
    return call(own(), &VersionInfoImplementation::GetOrigType);
}

bool VersionInfo::SetOrigType(const std::string& productNumber)
{
    if (!IsValidProductNumber(productNumber))
        return false;
    call(own(), &VersionInfoImplementation::SetOrigType, productNumber);
    return true;
}

void VersionInfo::ClearOrigType()
{
    call(own(), &VersionInfoImplementation::SetOrigType, std::string());
}

uint32_t VersionInfo::GetManufactDate()
{
    return decimalValue(call(own(), &VersionInfoImplementation::GetManufactDate));
}

void VersionInfo::SetManufactDate(uint32_t date)
{
    call(own(), &VersionInfoImplementation::SetManufactDate, UIntToString(date));
}

std::string VersionInfo::GetNickName()
{
    return call(own(), &VersionInfoImplementation::GetNickName);
}

bool VersionInfo::SetNickName(const std::string& text)
{
    return call(own(), &VersionInfoImplementation::SetNickName, text);
}

bool VersionInfo::GetColdStart()
{
    return call(own(), &VersionInfoImplementation::GetColdStart);
}

void VersionInfo::SetColdStart(bool flag)
{
    call(ownOrFallback(), &VersionInfoImplementation::SetColdStart, flag);
}

std::string VersionInfo::GetBoardInfo()
{
    return call(own(), &VersionInfoImplementation::GetBoardInfo);
}

void VersionInfo::SetBoardInfo(const std::string& text)
{
    call(own(), &VersionInfoImplementation::SetBoardInfo, text);
}

std::string VersionInfo::GetBoardId()
{
    return call(own(), &VersionInfoImplementation::GetBoardId);
}

void VersionInfo::SetBoardId(const std::string& text)
{
    call(own(), &VersionInfoImplementation::SetBoardId, text);
}

std::string VersionInfo::GetExtraText()
{
    return call(own(), &VersionInfoImplementation::GetExtraText);
}

void VersionInfo::SetExtraText(const std::string& text)
{
    call(own(), &VersionInfoImplementation::SetExtraText, text);
}

std::string VersionInfo::GetCoreVersionString(int32_t block)
{
    return call(ofBlock(block), &VersionInfoImplementation::GetCoreVersionText);
}

std::string VersionInfo::GetCoreRevision(int32_t block)
{
    const std::string text = GetCoreVersionString(block);
    return text.size() >= 13 ? text.substr(7, 6) : std::string();
}

std::string VersionInfo::GetCoreProduct(int32_t block)
{
    const std::string text = GetCoreVersionString(block);
    return text.size() >= 6 ? text.substr(0, 6) : std::string();
}

std::string VersionInfo::GetCoreVersionExtra(int32_t block)
{
    return call(ofBlock(block), &VersionInfoImplementation::GetCoreVersionExtra);
}

// ---- Board-information fields ----

std::string VersionInfo::GetFeatures()
{
    return boardField(own(), "FEATURE=");
}

std::string VersionInfo::GetOptions()
{
    return boardField(ownOrFallback(), "OPTION=");
}

std::string VersionInfo::GetMain()
{
    return boardField(own(), "MAIN=");
}

std::string VersionInfo::GetResidentField()
{
    return boardField(own(), "RESIDENT=");
}

std::string VersionInfo::GetTarget()
{
    const std::string target = boardField(own(), "TARGET=");
    return target.empty() ? "UNKNOWN" : target;
}

bool VersionInfo::HasOption(const std::string& name)
{
    for (const std::string& option : tokensOf(GetOptions(), " |:"))
        if (option == name)
            return true;
    return false;
}

bool VersionInfo::ContainsAllTokens(const std::string& list, const std::string& required,
                                    const std::string& separators)
{
    const std::vector<std::string> available = tokensOf(list, separators);
    for (const std::string& token : tokensOf(required, separators))
    {
        bool found = false;
        for (const std::string& candidate : available)
            found = found || candidate == token;
        if (!found)
            return false;
    }
    return true;
}

bool VersionInfo::ExtractField(const std::string& text, const std::string& key, char separator, std::string& value)
{
    value.clear();
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return false;
    const size_t begin = at + key.size();
    const size_t end = text.find(separator, begin);
    value = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return true;
}

// ---- Identity checks ----

bool VersionInfo::IsValidProductNumber(const std::string& text)
{
    return text.size() == 6 && isAlpha(text[0]) && isDigit(text[1]) && isDigit(text[2]) && isDigit(text[3]) &&
           isDigit(text[4]) && isAlpha(text[5]);
}

bool VersionInfo::IsValidSerialNumber(const std::string& text)
{
    if (text.size() != 10 || !isAlpha(text[0]) || !isAlpha(text[1]))
        return false;
    for (size_t index = 2; index < 5; ++index)
        if (!isAlphaNumeric(text[index]))
            return false;
    for (size_t index = 5; index < 10; ++index)
        if (!isDigit(text[index]))
            return false;
    return true;
}

bool VersionInfo::IsValidModuleId(const std::string& text)
{
    return text.size() == 17 && text[6] == ':' && IsValidProductNumber(text.substr(0, 6)) &&
           IsValidSerialNumber(text.substr(7));
}

uint32_t VersionInfo::MakeUniqueId(const std::string& type, const std::string& serial)
{
    std::string digits = type.size() >= 6 ? type.substr(1, 5) : "00000";
    digits += serial.size() >= 5 ? serial.substr(serial.size() - 5) : "00000";
    uint32_t id = 0;
    for (size_t index = 0; index < digits.size(); ++index)
    {
        const unsigned char code = static_cast<unsigned char>(digits[index]);
        unsigned digit = isDigit(digits[index]) ? code - '0' : static_cast<unsigned char>(code - 65) % 10;
        if (index == 0)
            digit %= 4;
        id = id * 10 + digit;
    }
    return id;
}

#include "VersionInfoImplementationLocal.h"

#include "Assertion.h"
#include "BoardInfoFile.h"
#include "TraceForced.h"
#include "VersionStore.h"

#include <cstdio>

const char* const VersionInfoImplementationLocal::DEFAULT_TYPE = "PxxzzK";

namespace
{
const char* const DEFAULT_SERIAL_NUMBER = "QXA0000000";

// The known module types by their stem (the five characters after the first): every type that a main
// firmware of this system may carry, and whether its revisions use the revision letter.
struct TypeStem
{
    const char* stem;
    bool revisionLetter;
};
const TypeStem KNOWN_TYPE_STEMS[] = {
    {"1234B", false}, {"5101K", true}, {"5102K", true}, {"5103K", true}, {"5104K", true}, {"5105K", true},
    {"5106K", true},  {"5107K", true}, {"5108K", true}, {"5109K", true}, {"5110K", true}, {"5111K", true},
    {"5112K", true},  {"5113K", true}, {"5147K", true}, {"5160K", true}, {"5161K", true}, {"5162K", true},
    {"5163K", true},  {"xxzzK", false},
};

std::string stemOf(const std::string& typeText)
{
    return typeText.size() > 5 ? typeText.substr(1, 5) : typeText;
}

const TypeStem* findStem(const std::string& typeText)
{
    const std::string stem = stemOf(typeText);
    for (const TypeStem& known : KNOWN_TYPE_STEMS)
        if (stem == known.stem)
            return &known;
    return nullptr;
}
} // namespace

VersionInfoImplementationLocal::VersionInfoImplementationLocal(bool resident)
    : VersionInfoImplementation(resident), store(VersionStore::Open())
{
    // A damaged file (cut or garbage) makes the module start with the defaults of the values it lost:
    // one line says which, so that a serial number or name gone is seen.
    std::string defaults;
    const auto note = [&](const char* key, const std::string& value) {
        defaults += std::string(defaults.empty() ? "" : ", ") + key + " \"" + value + "\"";
    };
    const auto take = [&](const char* key, const std::string& defaultValue) {
        std::string value;
        if (LookupStatic(key, value))
            return value;
        note(key, defaultValue);
        return LookupStaticOrStore(key, defaultValue);
    };
    revision = take("Revision", "");
    buildNo = take("BuildNo", "");
    resRevision = take("ResRevision", "");
    resBuildNo = take("ResBuildNo", "");
    prevRevision = take("PrevRevision", "");
    prevBuildNo = take("PrevBuildNo", "");
    if (!LookupStatic("Type", type))
    {
        type = DEFAULT_TYPE;
        note("Type", type);
    }
    serNo = take("SerNo", DEFAULT_SERIAL_NUMBER);
    coldStart = take("ColdStart", "true") == "true";
    manufactDate = take("ManufactDate", "0");
    origType = take("OrigType", "");
    trueType = take("TrueType", "");
    lastType = take("LastType", "");
    lastSerNo = take("LastSerNo", DEFAULT_SERIAL_NUMBER);
    nickName = take("NickName", "");
    if (store->LoadedDamaged() && !defaults.empty())
        TRACE_FORCE_STREAM("VersInfo.txt: missing values set to their defaults: " << defaults);
    BoardInfoFile::Read(boardInfo);
    UpdateRevisionLetter();
}

VersionInfoImplementationLocal::~VersionInfoImplementationLocal() = default;

bool VersionInfoImplementationLocal::StoreStaticValue(const std::string& key, const std::string& value)
{
    char text[160];
    if (key.size() > VersionStore::MAX_KEY_LENGTH)
    {
        if (!resident)
        {
            std::snprintf(text, sizeof(text), "StoreStaticValue: key: %40s, invalid length", key.c_str());
            PANIC(text);
        }
        return false;
    }
    if (value.size() > VersionStore::MAX_VALUE_LENGTH)
    {
        if (!resident)
        {
            std::snprintf(text, sizeof(text), "StoreStaticValue: key: %40s, invalid value length: %d", key.c_str(),
                          static_cast<int>(value.size()));
            PANIC(text);
        }
        return false;
    }
    // A full store makes room by dropping the entries of keys that no firmware of this system knows
    // (left by another firmware); only when that frees nothing is the value refused. A file that cannot
    // be written (a full drive) refuses it too, without a panic: the drive is no fault of the firmware.
    const VersionStore::Result result = store->Store(key, value);
    if (result != VersionStore::Result::NO_ENTRY)
        return result == VersionStore::Result::STORED;
    if (!resident)
        PANIC("StoreStaticValue: couldn't find key or free entry");
    return false;
}

bool VersionInfoImplementationLocal::LookupStatic(const std::string& key, std::string& value) const
{
    return store->Lookup(key, value);
}

std::string VersionInfoImplementationLocal::LookupStaticOrStore(const std::string& key,
                                                                const std::string& defaultValue)
{
    std::string value;
    if (LookupStatic(key, value))
        return value;
    StoreStaticValue(key, defaultValue);
    return defaultValue;
}

bool VersionInfoImplementationLocal::setStored(std::string& value, const char* key, const std::string& text)
{
    // A value that is not stored keeps the old one, which the store and its file still hold.
    if (!StoreStaticValue(key, text))
        return false;
    value = text;
    return true;
}

bool VersionInfoImplementationLocal::SetOwnRevision(const std::string& text)
{
    const bool stored = setStored(revision, "Revision", text);
    return StoreStaticValue("PrevRevision", text) && stored;
}

bool VersionInfoImplementationLocal::SetMainRevision(const std::string& text)
{
    return setStored(revision, "Revision", text);
}

bool VersionInfoImplementationLocal::SetOwnBuildNo(const std::string& text)
{
    const bool stored = setStored(buildNo, "BuildNo", text);
    return StoreStaticValue("PrevBuildNo", text) && stored;
}

bool VersionInfoImplementationLocal::SetMainBuildNo(const std::string& text)
{
    return setStored(buildNo, "BuildNo", text);
}

bool VersionInfoImplementationLocal::SetOwnResRevision(const std::string& text)
{
    return setStored(resRevision, "ResRevision", text);
}

bool VersionInfoImplementationLocal::SetResRevision(const std::string& text)
{
    return SetOwnResRevision(text);
}

bool VersionInfoImplementationLocal::SetOwnResBuildNo(const std::string& text)
{
    return setStored(resBuildNo, "ResBuildNo", text);
}

bool VersionInfoImplementationLocal::SetResBuildNo(const std::string& text)
{
    return SetOwnResBuildNo(text);
}

bool VersionInfoImplementationLocal::LoadType(const std::string& defaultType)
{
    bool stored = true;
    if (!LookupStatic("Type", type))
        stored = setStored(type, "Type", defaultType);
    UpdateRevisionLetter();
    return stored;
}

bool VersionInfoImplementationLocal::SetType(const std::string& text)
{
    const bool stored = setStored(type, "Type", text);
    UpdateRevisionLetter();
    return stored;
}

bool VersionInfoImplementationLocal::SetSerNo(const std::string& text)
{
    return setStored(serNo, "SerNo", text);
}

void VersionInfoImplementationLocal::SetBuildDate(const std::string& text) { buildDate = text; }
void VersionInfoImplementationLocal::SetBuildUser(const std::string& text) { buildUser = text; }
void VersionInfoImplementationLocal::SetBuildPath(const std::string& text) { buildPath = text; }

bool VersionInfoImplementationLocal::SetColdStart(bool flag)
{
    coldStart = flag;
    return StoreStaticValue("ColdStart", flag ? "true" : "false");
}

bool VersionInfoImplementationLocal::SetManufactDate(const std::string& text)
{
    return setStored(manufactDate, "ManufactDate", text);
}

bool VersionInfoImplementationLocal::SetOrigType(const std::string& text)
{
    return setStored(origType, "OrigType", text);
}

bool VersionInfoImplementationLocal::SetTrueType(const std::string& text)
{
    return setStored(trueType, "TrueType", text);
}

bool VersionInfoImplementationLocal::SetLastType(const std::string& text)
{
    return setStored(lastType, "LastType", text);
}

bool VersionInfoImplementationLocal::SetLastSerNo(const std::string& text)
{
    return setStored(lastSerNo, "LastSerNo", text);
}

bool VersionInfoImplementationLocal::SetNickName(const std::string& text)
{
    if (text.size() > VersionStore::MAX_VALUE_LENGTH)
        return false;
    return setStored(nickName, "NickName", text);
}

void VersionInfoImplementationLocal::SetBoardId(const std::string& text) { boardId = text; }

bool VersionInfoImplementationLocal::SetBoardInfo(const std::string& text)
{
    boardInfo = text;
    return BoardInfoFile::Write(text);
}

bool VersionInfoImplementationLocal::IsMainAvailable() const { return true; }
bool VersionInfoImplementationLocal::IsResidentAvailable() const { return true; }

void VersionInfoImplementationLocal::Dump() const
{
    TRACE_FORCE_STREAM("Version Info Static Entries:");
    TRACE_FORCE_STREAM("Idx Key             Value");
    TRACE_FORCE_STREAM("--------------------------------------------");
    for (const VersionStore::IndexedEntry& entry : store->ValidEntries())
    {
        char line[64];
        std::snprintf(line, sizeof(line), "%-4d%-16s%-31s", entry.index, entry.key.c_str(), entry.value.c_str());
        TRACE_FORCE_STREAM(line);
    }
}

bool VersionInfoImplementationLocal::IsRevisionLetterType(const std::string& typeText) const
{
    const TypeStem* known = findStem(typeText);
    return known != nullptr && known->revisionLetter;
}

void VersionInfoImplementationLocal::CheckTypeAllowed(const std::string& typeText) const
{
    if (!resident && findStem(typeText) == nullptr)
        PANIC("Type not allowed or not entered into list of Kernora modules");
}

void VersionInfoImplementationLocal::UpdateRevisionLetter()
{
    revisionLetter = IsRevisionLetterType(type);
}

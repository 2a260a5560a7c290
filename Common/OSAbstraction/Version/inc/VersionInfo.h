#pragma once

#include <cstdint>
#include <string>

class VersionInfoImplementation;

// Which firmware this is, for the core of the calling process: revisions and build numbers of the
// running and of the other firmware, build texts, the module's identity (types, serial numbers,
// manufacturing date, nick name), the cold-start flag and the board information; and the checks and
// conversions of the module identities used on the instrument bus.
//
// The values live in one implementation object per core, entered under the core's block. Operations
// marked "own or fallback" use the implementation entered last when the calling block has none; the
// others need the calling block's entry (the block map's "Block not found" panic otherwise, after
// which they answer an empty value). Any thread may call it; it acts for the core of the calling
// process.
class VersionInfo
{
public:
    static constexpr int CORE_RESIDENT = 1;
    static constexpr int CORE_MAIN = 2;

    // ---- Set-up ----

    // Makes the local implementation of the core type (1 resident, 2 main firmware) for the calling
    // block; the first call also registers the shell command "binfo". Other types panic.
    static void Init(int coreType);
    // Destroys the calling block's implementation that Init made and removes its entry.
    static void Deinit();
    // Enters an implementation made elsewhere for the calling block; it becomes the fallback. False,
    // with nothing entered, when the table is full (after its panic): the caller keeps the object.
    static bool AddImplementation(VersionInfoImplementation* implementation, int coreType);
    // Removes the calling block's entry and answers its implementation (null when it had none), which
    // the caller destroys. When it was the fallback, the implementation of the lowest remaining entry
    // takes its place.
    static VersionInfoImplementation* RemoveImplementation();
    static int GetCoreType();
    // block -1: the calling process's block.
    static bool IsKnownBlock(int32_t block = -1);
    static VersionInfoImplementation* GetImplementation(int32_t block = -1);
    static void DumpBlock(int32_t block);

    // ---- Running firmware and the other firmware ----

    static std::string GetRevision();
    static std::string GetBuildNo();
    static uint32_t GetBuildNoValue();
    static std::string GetOtherRevision();
    static std::string GetOtherBuildNo();
    static uint32_t GetOtherBuildNoValue();
    static void SetRevision(const std::string& text);
    static void SetBuildNo(const std::string& text);
    // The running firmware records the version of the other one.
    static void SetOtherVersion(const std::string& revision, const std::string& buildNo);
    static std::string GetPrevRevision();
    static std::string GetPrevBuildNo();
    // Whether this is the first start after a change of the main firmware's revision or build.
    static bool IsNewRevision();
    static bool IsResident();
    // Whether the running revision is a debug revision (from "T" on, or forced by "forceDbgRev.txt").
    static bool IsDebugVersion();
    // Whether "forceDbgRev.txt" names the revision; worked out once per run.
    static bool IsForcedDebugRevision(const std::string& revision);
    static void SetBuildDate(const std::string& text);
    static std::string GetBuildDate();
    static void SetBuildUser(const std::string& text);
    static std::string GetBuildUser();
    static void SetBuildPath(const std::string& text);
    static std::string GetBuildPath();

    // ---- Identity of the module ----

    // The type of the block's implementation, with "-R" for a resident one; empty for an unknown block.
    static std::string GetType(int32_t block = -1);
    // Own or fallback, with "-R" for a resident one.
    static std::string GetOwnType();
    static std::string GetPlainType();
    static void LoadType(const std::string& defaultType);
    // The setters of identities answer false, changing nothing, for an invalid identity.
    static bool SetType(const std::string& productNumber);
    static bool SetOwnType(const std::string& productNumber);
    // block -1: own or fallback; another block: its implementation's, empty when it has none.
    static std::string GetSerialNumber(int32_t block = -1);
    static bool SetSerialNumber(const std::string& serial);
    static std::string GetLastSerialNumber();
    static bool SetLastSerialNumber(const std::string& serial);
    static std::string GetLastType();
    static bool SetLastType(const std::string& productNumber);
    static std::string GetTrueType();
    static bool SetTrueType(const std::string& productNumber);
    static std::string GetOrigType();
    static bool SetOrigType(const std::string& productNumber);
    static void ClearOrigType();
    static uint32_t GetManufactDate();
    static void SetManufactDate(uint32_t date);
    static std::string GetNickName();
    static bool SetNickName(const std::string& text);
    static bool GetColdStart();
    static void SetColdStart(bool flag);
    static std::string GetBoardInfo();
    static void SetBoardInfo(const std::string& text);
    static std::string GetBoardId();
    static void SetBoardId(const std::string& text);
    static std::string GetExtraText();
    static void SetExtraText(const std::string& text);
    static std::string GetCoreVersionString(int32_t block = -1);
    // Characters 7 to 12 of the core version text, when it has at least 13.
    static std::string GetCoreRevision(int32_t block = -1);
    // The first 6 characters of the core version text, when it has at least 6.
    static std::string GetCoreProduct(int32_t block = -1);
    static std::string GetCoreVersionExtra(int32_t block = -1);

    // ---- Board-information fields ----

    static std::string GetFeatures();
    static std::string GetOptions();
    static std::string GetMain();
    static std::string GetResidentField();
    // "UNKNOWN" when the field is empty or missing.
    static std::string GetTarget();
    // Whether the name is one of the options (the "OPTION=" value split at blank, "|" and ":").
    static bool HasOption(const std::string& name);
    // Whether every token of required is a token of list, both split at any of the separators.
    static bool ContainsAllTokens(const std::string& list, const std::string& required, const std::string& separators);
    // value := the text behind the first key up to the separator or the end; false without the key.
    static bool ExtractField(const std::string& text, const std::string& key, char separator, std::string& value);

    // ---- Identity checks ----

    // A letter, 4 digits, a letter.
    static bool IsValidProductNumber(const std::string& text);
    // 2 letters, 3 letters or digits, 5 digits.
    static bool IsValidSerialNumber(const std::string& text);
    // A product number, ":", a serial number.
    static bool IsValidModuleId(const std::string& text);
    // The 32-bit id of a node: 5 characters of the type and 5 of the serial, made decimal digits.
    static uint32_t MakeUniqueId(const std::string& type, const std::string& serial);
};

#pragma once

#include "VersionInfoImplementation.h"

#include <memory>

class VersionStore;

// The version information of the module's own firmware (the resident or the main firmware). Its
// lasting values live in the shared version store ("VersInfo.txt"), the board information is read
// from "BoardInfo.txt", and the module type is checked against the built-in list of known types.
//
// A store that cannot take a value panics for the main firmware; the resident firmware, which must
// keep running to load a new main firmware, refuses the value instead. Called through VersionInfo by the
// processes of its core.
class VersionInfoImplementationLocal : public VersionInfoImplementation
{
public:
    // The type of a module whose type was never stored.
    static const char* const DEFAULT_TYPE;

    explicit VersionInfoImplementationLocal(bool resident);
    ~VersionInfoImplementationLocal() override;

    bool SetOwnRevision(const std::string& text) override;
    bool SetMainRevision(const std::string& text) override;
    bool SetOwnBuildNo(const std::string& text) override;
    bool SetMainBuildNo(const std::string& text) override;
    bool SetOwnResRevision(const std::string& text) override;
    bool SetResRevision(const std::string& text) override;
    bool SetOwnResBuildNo(const std::string& text) override;
    bool SetResBuildNo(const std::string& text) override;
    bool LoadType(const std::string& defaultType) override;
    bool SetType(const std::string& text) override;
    bool SetSerNo(const std::string& text) override;
    void SetBuildDate(const std::string& text) override;
    void SetBuildUser(const std::string& text) override;
    void SetBuildPath(const std::string& text) override;
    bool SetColdStart(bool flag) override;
    bool SetManufactDate(const std::string& text) override;
    bool SetOrigType(const std::string& text) override;
    bool SetTrueType(const std::string& text) override;
    bool SetLastType(const std::string& text) override;
    bool SetLastSerNo(const std::string& text) override;
    bool SetNickName(const std::string& text) override;
    void SetBoardId(const std::string& text) override;
    bool SetBoardInfo(const std::string& text) override;
    bool IsMainAvailable() const override;
    bool IsResidentAvailable() const override;
    void Dump() const override;

    // Whether revisions of the type use the revision letter ("D" answered as "B").
    virtual bool IsRevisionLetterType(const std::string& typeText) const;
    // Panics for the main firmware when the type is not in the list of known types.
    virtual void CheckTypeAllowed(const std::string& typeText) const;
    // Sets the revision-letter flag from the current type.
    virtual void UpdateRevisionLetter();

    // Stores the value under the key and rewrites "VersInfo.txt"; false when the key or the value is
    // too long or the store has no entry left (the main firmware panics in those cases), and when the
    // file cannot be written (the store keeps the old value).
    bool StoreStaticValue(const std::string& key, const std::string& value);
    bool LookupStatic(const std::string& key, std::string& value) const;
    // The stored value of the key; when there is none the default is stored and answered.
    std::string LookupStaticOrStore(const std::string& key, const std::string& defaultValue);

private:
    // value := text and stored under key; a value that is not stored leaves value as it was.
    bool setStored(std::string& value, const char* key, const std::string& text);

    std::shared_ptr<VersionStore> store;
};

#pragma once

#include <string>

// The version information of one core: revisions and build numbers of the main and the resident
// firmware, build texts, the module's types and serial numbers, the cold-start flag and the board
// information. VersionInfo finds the object of the calling core through its block and calls these
// operations; each kind of core brings its own implementation of the setters. Called through VersionInfo
// by the processes of its core.
class VersionInfoImplementation
{
public:
    explicit VersionInfoImplementation(bool resident);
    virtual ~VersionInfoImplementation();
    VersionInfoImplementation(const VersionInfoImplementation&) = delete;
    VersionInfoImplementation& operator=(const VersionInfoImplementation&) = delete;

    // Setters answer whether the value was kept for good (a stored value could be written).
    virtual bool SetOwnRevision(const std::string& text) = 0;
    virtual bool SetMainRevision(const std::string& text) = 0;
    virtual std::string GetRevision() const;
    virtual bool SetOwnBuildNo(const std::string& text) = 0;
    virtual bool SetMainBuildNo(const std::string& text) = 0;
    virtual std::string GetBuildNo() const;
    virtual bool SetOwnResRevision(const std::string& text) = 0;
    virtual bool SetResRevision(const std::string& text) = 0;
    virtual std::string GetResRevision() const;
    virtual bool SetOwnResBuildNo(const std::string& text) = 0;
    virtual bool SetResBuildNo(const std::string& text) = 0;
    virtual std::string GetResBuildNo() const;
    virtual std::string GetPrevRevision() const;
    virtual std::string GetPrevBuildNo() const;
    virtual bool LoadType(const std::string& defaultType) = 0;
    virtual bool SetType(const std::string& text) = 0;
    virtual std::string GetType() const;
    virtual bool SetSerNo(const std::string& text) = 0;
    virtual std::string GetSerNo() const;
    virtual void SetBuildDate(const std::string& text) = 0;
    virtual std::string GetBuildDate() const;
    virtual void SetBuildUser(const std::string& text) = 0;
    virtual std::string GetBuildUser() const;
    virtual void SetBuildPath(const std::string& text) = 0;
    virtual std::string GetBuildPath() const;
    virtual bool SetColdStart(bool flag) = 0;
    virtual bool GetColdStart() const;
    virtual bool SetManufactDate(const std::string& text) = 0;
    virtual std::string GetManufactDate() const;
    virtual bool SetOwnType(const std::string& text);
    virtual std::string GetOwnType() const;
    virtual bool SetOrigType(const std::string& text) = 0;
    virtual std::string GetOrigType() const;
    virtual bool SetTrueType(const std::string& text) = 0;
    virtual std::string GetTrueType() const;
    virtual bool SetLastType(const std::string& text) = 0;
    virtual std::string GetLastType() const;
    virtual bool SetLastSerNo(const std::string& text) = 0;
    virtual std::string GetLastSerNo() const;
    // False for a name of more than 30 characters.
    virtual bool SetNickName(const std::string& text) = 0;
    virtual std::string GetNickName() const;
    virtual void SetBoardId(const std::string& text) = 0;
    virtual std::string GetBoardId() const;
    virtual bool SetBoardInfo(const std::string& text) = 0;
    virtual std::string GetBoardInfo() const;
    virtual void SetExtraText(const std::string& text);
    virtual std::string GetExtraText() const;
    virtual bool IsMainAvailable() const = 0;
    virtual bool IsResidentAvailable() const = 0;
    virtual std::string GetCoreVersionText() const;
    virtual std::string GetCoreVersionExtra() const;
    // Traces the implementation's lasting entries as forced lines.
    virtual void Dump() const = 0;

    // Whether the object serves the resident firmware.
    bool IsResident() const { return resident; }

protected:
    // The revision as it is answered: with the revision-letter flag set, a leading "D" reads "B".
    std::string withRevisionLetter(const std::string& revision) const;

    bool resident;
    std::string revision;
    std::string buildNo;
    std::string resRevision;
    std::string resBuildNo;
    std::string prevRevision;
    std::string prevBuildNo;
    std::string type;
    std::string serNo;
    std::string buildDate;
    std::string buildUser;
    std::string buildPath;
    bool coldStart = false;
    std::string manufactDate;
    std::string trueType;
    std::string lastType;
    std::string lastSerNo;
    std::string origType;
    std::string nickName;
    std::string boardId;
    std::string boardInfo;
    std::string extraText;
    std::string coreVersionText;
    std::string coreVersionExtra;
    bool revisionLetter = false;
};

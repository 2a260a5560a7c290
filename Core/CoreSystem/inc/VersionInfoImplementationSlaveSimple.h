#pragma once

#include "VersionInfoImplementation.h"

#include <atomic>
#include <cstdint>
#include <string>

// The version information of a hosted slave core: the values belong to the slave, not to the host.
// This one keeps them in memory from their defaults (revisions "U.00.00", build numbers "0000", the
// given type cut to 6 characters and serial, target "TARGET=SLAVE"); the implementation of a slave that
// reports its values over the bus derives from it and hears of every change of a value the slave keeps
// (valueChanged). Values a slave does not have panic "feature not implemented" and answer an empty
// value. Written by the core's processes and read from any of them.
class VersionInfoImplementationSlaveSimple : public VersionInfoImplementation
{
public:
    // The slave's values by their index in the slave's own version record.
    enum ValueIndex : uint8_t
    {
        REVISION = 0,
        BUILD_NO = 1,
        RES_REVISION = 2,
        RES_BUILD_NO = 3,
        BUILD_DATE = 6,
        BUILD_PATH = 7,
        BUILD_USER = 8,
        COLD_START = 9,
        MANUFACT_DATE = 10,
        BOARD_ID = 11,
        TARGET = 12,
        ORIG_TYPE = 13,
        MAIN_AVAILABLE = 14,
        RESIDENT_AVAILABLE = 15,
    };

    VersionInfoImplementationSlaveSimple(bool resident, const std::string& type, const std::string& serial);
    ~VersionInfoImplementationSlaveSimple() override;

    bool SetOwnRevision(const std::string& text) override;
    bool SetMainRevision(const std::string& text) override;
    std::string GetRevision() const override;
    bool SetOwnBuildNo(const std::string& text) override;
    bool SetMainBuildNo(const std::string& text) override;
    std::string GetBuildNo() const override;
    bool SetOwnResRevision(const std::string& text) override;
    bool SetResRevision(const std::string& text) override;
    std::string GetResRevision() const override;
    bool SetOwnResBuildNo(const std::string& text) override;
    bool SetResBuildNo(const std::string& text) override;
    std::string GetResBuildNo() const override;
    std::string GetPrevRevision() const override;
    std::string GetPrevBuildNo() const override;
    // The slave's type is the one it was made with.
    bool LoadType(const std::string& defaultType) override;
    bool SetType(const std::string& text) override;
    bool SetSerNo(const std::string& text) override;
    void SetBuildDate(const std::string& text) override;
    std::string GetBuildDate() const override;
    void SetBuildUser(const std::string& text) override;
    std::string GetBuildUser() const override;
    void SetBuildPath(const std::string& text) override;
    std::string GetBuildPath() const override;
    bool SetColdStart(bool flag) override;
    bool GetColdStart() const override;
    bool SetManufactDate(const std::string& text) override;
    std::string GetManufactDate() const override;
    bool SetOrigType(const std::string& text) override;
    std::string GetOrigType() const override;
    // The true type and the nick name are the host's names for the slave, kept here while the core runs.
    bool SetTrueType(const std::string& text) override;
    bool SetLastType(const std::string& text) override;
    bool SetLastSerNo(const std::string& text) override;
    // False for a name of more than 30 characters.
    bool SetNickName(const std::string& text) override;
    void SetBoardId(const std::string& text) override;
    std::string GetBoardId() const override;
    bool SetBoardInfo(const std::string& text) override;
    std::string GetBoardInfo() const override;
    bool IsMainAvailable() const override;
    bool IsResidentAvailable() const override;
    // The slave's values as forced trace lines.
    void Dump() const override;

    void SetMainAvailable(bool flag);
    void SetResidentAvailable(bool flag);

protected:
    // A value the slave keeps was set (a flag as "1" or "0"); nothing for a slave that keeps its values
    // here only.
    virtual void valueChanged(ValueIndex index, const std::string& text);
    // Before a value learned from the slave is read; nothing here.
    virtual void checkReadable() const;
    // Stores a value learned from the slave, without a change to report.
    void learnValue(ValueIndex index, const std::string& text);
    void learnFlag(ValueIndex index, bool flag);

private:
    std::string* textOf(ValueIndex index);
    bool setText(ValueIndex index, const std::string& text);
    std::string readText(const std::string& value) const;
    bool readFlag(bool value) const;

    std::atomic<bool> mainAvailable;
    std::atomic<bool> residentAvailable;
};

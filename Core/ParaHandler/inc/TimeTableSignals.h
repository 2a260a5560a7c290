#pragma once

#include <cstdint>
#include <string>

#include "SigContainer.h"
#include "SigBase.h"
#include "UncompressTotabSignal.h"

class TotabSignal;

// The signals of the time table's entries, HOME values and chronologies.

// The number of NV-RAM lines the time table allocates; sent before INIT phase 4.
class DefineMaxTTEntriesSig : public SigBase
{
    TYPED_OBJECT(DefineMaxTTEntriesSig)

public:
    explicit DefineMaxTTEntriesSig(int32_t maxEntries = 100) : maxEntries(maxEntries) {}

    int32_t getMaxEntries() const { return maxEntries; }

private:
    int32_t maxEntries;
};

// An "AT" entry for the time table, returned to its sender once handled: a parameter's entry carries the
// parameter's HOME value as contained signal; a command entry carries none (commandOnly). The signal owns
// its entry until it is taken out.
class InsertPointInTimeSig : public SigContainer
{
    TYPED_OBJECT(InsertPointInTimeSig)

public:
    InsertPointInTimeSig();
    // A parameter's entry with its HOME value.
    InsertPointInTimeSig(TotabSignal* command, TotabSignal* home, bool distributeAtRunEnd);
    // A command entry.
    explicit InsertPointInTimeSig(TotabSignal* command);
    ~InsertPointInTimeSig() override;

    void setOwner(int32_t newOwner, int32_t queuePid) override;

    TotabSignal* getCommand() const { return command; }
    // The entry, detached; the caller owns it.
    TotabSignal* takeCommand();
    TotabSignal* getHome() const;
    bool isCommandOnly() const { return commandOnly != 0; }
    bool getDistributeAtRunEnd() const { return distributeAtRunEnd != 0; }

private:
    TotabSignal* command = nullptr;
    uint8_t commandOnly = 1;
    uint8_t distributeAtRunEnd = 0;
};

// A time-table-able parameter's new HOME value (the contained signal, with its completion sync).
class InsertNewHomeValueSig : public SigContainer
{
    TYPED_OBJECT(InsertNewHomeValueSig)

public:
    InsertNewHomeValueSig();
    InsertNewHomeValueSig(TotabSignal* home, bool distributeAtRunEnd);
    ~InsertNewHomeValueSig() override;

    TotabSignal* takeHome();
    bool getDistributeAtRunEnd() const { return distributeAtRunEnd != 0; }

private:
    uint8_t distributeAtRunEnd = 1;
};

// Deletes every entry of the time table but the HOME values, on behalf of the controller cuId.
class KillTimeTable : public SigBase
{
    TYPED_OBJECT(KillTimeTable)

public:
    explicit KillTimeTable(int32_t cuId = 0) : cuId(cuId) {}

    int32_t getCuId() const { return cuId; }

private:
    int32_t cuId;
};

// Switches the sending of whole chronologies to the owner of the parameter of the token on or off.
class EnableChronologySig : public SigBase
{
    TYPED_OBJECT(EnableChronologySig)

public:
    EnableChronologySig(int32_t token = 0, bool enable = false) : token(token), enable(enable ? 1 : 0) {}

    int32_t getToken() const { return token; }
    bool getEnable() const { return enable != 0; }

private:
    int32_t token;
    uint8_t enable;
};

// Asks the size of the chronology of a mnemonic (HOME included); returned with the size and reply code 0,
// or 304 without such a chronology.
class QueryChronologySizeSig : public SigBase
{
    TYPED_OBJECT(QueryChronologySizeSig)

public:
    explicit QueryChronologySizeSig(const std::string& mnemonic = std::string()) : mnemonic(mnemonic) {}

    const std::string& getMnemonic() const { return mnemonic; }
    int32_t getSize() const { return size; }
    void setSize(int32_t value) { size = value; }
    int32_t getReplyCode() const { return replyCode; }
    void setReplyCode(int32_t code) { replyCode = code; }

private:
    std::string mnemonic;
    int32_t size = 0;
    int32_t replyCode = 0;
};

// A stored time-table line on its way through the Parser, which rebuilds the instruction from the line's
// bytes.
class LoadTTLineNVSignal : public UncompressTotabSignal
{
    TYPED_OBJECT(LoadTTLineNVSignal)

public:
    LoadTTLineNVSignal(const std::string& bytes = std::string(), bool fromAtForm = false, uint32_t time = 0,
                       int32_t blockHandle = 0);
    ~LoadTTLineNVSignal() override;

    bool isFromAtForm() const { return fromAtForm != 0; }
    uint32_t getTime() const { return time; }
    int32_t getBlockHandle() const { return blockHandle; }

private:
    uint8_t fromAtForm;
    uint32_t time;
    int32_t blockHandle;
};

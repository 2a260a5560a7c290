#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "DiagBufInfo.h"
#include "DiagEntry.h"
#include "Mutex.h"

// The diagnosis process's record of one named buffer: its registration, info text and axis data. The
// base keeps no entries; every operation of it does nothing. The storage classes below it keep them.
//
// A descriptor is used by the diagnosis process of its block and, once merged, by the dynamic core's
// one: every caller holds lock() around each call.
class BufDesc
{
public:
    BufDesc(const std::string& name, const std::string& format, int32_t kind, int32_t entries, int32_t timeMode);
    virtual ~BufDesc();
    BufDesc(const BufDesc&) = delete;
    BufDesc& operator=(const BufDesc&) = delete;

    // Start-up wait for a tag; waited is the milliseconds that every descriptor of the start shares.
    virtual void prepare(uint32_t& waited);
    // Brings the descriptor to its working state: the kept entries read back.
    virtual void init();
    virtual void enter(const DiagEntry& entry);
    // Replaces the contents by the values.
    virtual void enterValues32(const int32_t* values, uint32_t count);
    virtual void enterValues64(const int64_t* values, uint32_t count);
    // Writes the descriptor and its entries to the trace ("DiagTrace", level 1).
    virtual void dump();
    // Puts a copy of every non-empty entry, newest first, at the front of lines: they come oldest first.
    virtual void copyEntries(std::deque<std::string>& lines);
    virtual void getInfo(DiagBufInfo& info);
    // Frees every entry: the list becomes empty.
    virtual void clear();
    // Empties the buffer and its storage.
    virtual void reset();

    const std::string& getName() const { return name; }
    const std::string& getFormat() const { return format; }
    int32_t getKind() const { return kind; }
    int32_t getEntryCount() const { return entries; }
    int32_t getTimeMode() const { return timeMode; }
    void setInfoText(const std::string& text) { infoText = text; }
    // The reference is kept as a number and never read through.
    void setAxis(uintptr_t reference, int32_t length);

    Mutex& lock() const RETURN_CAPABILITY(mutex) { return mutex; }

protected:
    // The first lines of a dump: an empty one, then "*** name, "format", mem kind, num N, time stamp
    // mode" followed by more.
    void traceDumpHeader(const std::string& more = {}) const;
    // The number of entries as a count; none for a negative one.
    size_t entryCount() const { return entries > 0 ? static_cast<size_t>(entries) : 0; }

    std::string name;

private:
    std::string format;
    std::string infoText = "NoInfo";
    int32_t kind;
    int32_t entries;
    uintptr_t axisReference = 0;
    int32_t axisLength = 1;
    int32_t axisFlag = 0;
    int32_t timeMode;
    mutable Mutex mutex;
};

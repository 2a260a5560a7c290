#pragma once

#include <vector>

#include "CosyCommandTable.h"
#include "DiagCycleTime.h"
#include "TableElement.h"

// COSY:SYNC: waits for one of its syncs; a last sync 0 makes it a check-only wait, else the sync is
// consumed. The end of a wait is a cycle-time mark "sync" with the first sync.
class SyncElmt final : public TableElement
{
public:
    static constexpr int32_t TOKEN = CosyCommandTable::TOKEN_OFFSET + 12000;
    SyncElmt();
    bool setup(TotabSignal& line) override;

private:
    void act(int32_t action, CosyList* list) override;
    uint8_t consume = 1;
    int32_t lastSync = 0;
    DiagCycleTime cycleTime;
};

// COSY:DCPO: polls its sync; while the sync is missing the list runs again from its first element,
// about every 5 ms. Once it is there the list's run id advances and the list goes on.
class DcpoElmt final : public TableElement
{
public:
    static constexpr int32_t TOKEN = CosyCommandTable::TOKEN_OFFSET + 12117;
    static constexpr uint32_t POLL_PAUSE_MS = 5;
    DcpoElmt();
    bool setup(TotabSignal& line) override;
    int32_t execute(CosyList& list) override;
    void checkSync(bool available) override;

private:
    void act(int32_t action, CosyList* list) override;
};

// COSY:SEND, COSY:CLR, COSY:EVNT, COSY:INC and COSY:INCP: one step that sends the sync (with the list's
// analysis stamp), clears it, raises event 'V' 300 with the parameter, increments the counter with the
// sync, or increments the counter's reload value.
class OneStepElmt final : public TableElement
{
public:
    static constexpr int32_t SEND = CosyCommandTable::TOKEN_OFFSET + 12003;
    static constexpr int32_t CLR = CosyCommandTable::TOKEN_OFFSET + 12004;
    static constexpr int32_t EVNT = CosyCommandTable::TOKEN_OFFSET + 12005;
    static constexpr int32_t INC = CosyCommandTable::TOKEN_OFFSET + 12002;
    static constexpr int32_t INCP = CosyCommandTable::TOKEN_OFFSET + 12008;
    static constexpr int32_t EVENT_ELEMENT = 300;
    OneStepElmt();
    bool setup(TotabSignal& line) override;

private:
    void act(int32_t action, CosyList* list) override;
    int32_t counter = 0;
    int32_t parameter = 0;
};

// COSY:DEC, COSY:DECP and COSY:DECS: decrement the counter (with the sync and the list's analysis
// stamp), its reload value, or the counter as an own-sync counter and wait for its own sync.
class DecElmt final : public TableElement
{
public:
    static constexpr int32_t DEC = CosyCommandTable::TOKEN_OFFSET + 12001;
    static constexpr int32_t DECP = CosyCommandTable::TOKEN_OFFSET + 12009;
    static constexpr int32_t DECS = CosyCommandTable::TOKEN_OFFSET + 12007;
    DecElmt();
    bool setup(TotabSignal& line) override;
    void syncAvailable(bool available, int32_t sync) override;
    void counterDecremented(DecCounter& signal) override;
    void dump(std::string& out) const override;

private:
    void act(int32_t action, CosyList* list) override;
    int32_t counter = 0;
};

// COSY:SYNP: the barrier of an analysis phase: decrements the analysis-phase counter, then waits for
// its sync 2000000000. Passing the barrier is a cycle-time mark "synp".
class SynpElmt final : public TableElement
{
public:
    static constexpr int32_t TOKEN = CosyCommandTable::TOKEN_OFFSET + 12006;
    SynpElmt();
    void syncAvailable(bool available, int32_t sync) override;
    void counterDecremented(DecCounter& signal) override;

private:
    void act(int32_t action, CosyList* list) override;
    uint32_t startTicks = 0;
    DiagCycleTime cycleTime;
};

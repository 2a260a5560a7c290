#pragma once

#include <cstdint>

#include "SigBase.h"

class SyncBusMessage;

// The change of one counter that a process of the block asks the block's counter manager for. Node 42
// is the own node; a change that came over the bus names the sending node.
class ValueChange : public SigBase
{
    TYPED_OBJECT(ValueChange)

public:
    static constexpr uint16_t OWN_NODE = 42;
    // Which counter the manager makes for a counter not there yet.
    enum Kind : int32_t
    {
        KIND_PLAIN = 0,
        KIND_ENHANCED = 1,
        KIND_ANALYSIS_PHASE = 2,
        KIND_OWN_SYNC = 3,
    };
    // The analysis-phase counter and its sync; the sync word that travels for its changes.
    static constexpr int32_t PHASE_COUNTER = 65535;
    static constexpr int32_t PHASE_SYNC = 2000000000;
    static constexpr int32_t PHASE_BUS_WORD = 79999;

    ValueChange();
    ValueChange(int32_t counter, int32_t sync, uint16_t node, uint16_t function, int32_t counterKind);
    ~ValueChange() override;

    // Counters 1..49999 and 65535 are changed on every node.
    bool isBusWide() const;
    SyncBusMessage toBusMessage() const;

    int32_t counter = 0;
    int32_t sync = 0;
    uint16_t node = OWN_NODE;
    uint16_t function = 0;
    int32_t counterKind = KIND_PLAIN;
};

class IncCounter : public ValueChange
{
    TYPED_OBJECT(IncCounter)

public:
    IncCounter();
    IncCounter(int32_t counter, int32_t sync, int32_t counterKind, uint16_t node);
    ~IncCounter() override;
};

class IncReloadValue : public IncCounter
{
    TYPED_OBJECT(IncReloadValue)

public:
    IncReloadValue();
    IncReloadValue(int32_t counter, uint16_t node);
    ~IncReloadValue() override;
};

// Returned to its sender once applied; found tells whether the counter was there.
class DecCounter : public ValueChange
{
    TYPED_OBJECT(DecCounter)

public:
    DecCounter();
    DecCounter(int32_t counter, int32_t sync, int32_t stamp, int32_t counterKind = KIND_PLAIN,
               uint16_t node = OWN_NODE);
    ~DecCounter() override;

    bool found = false;
    int32_t stamp = 0;
};

class DecReloadValue : public DecCounter
{
    TYPED_OBJECT(DecReloadValue)

public:
    DecReloadValue();
    DecReloadValue(int32_t counter, uint16_t node);
    ~DecReloadValue() override;
};

// Asks for a counter's value and time-out; returned with both (0 for an unknown counter).
class GetCounterSignal : public SigBase
{
    TYPED_OBJECT(GetCounterSignal)

public:
    GetCounterSignal();
    explicit GetCounterSignal(int32_t counter);
    ~GetCounterSignal() override;

    int32_t counter = 0;
    int32_t value = 0;
    int32_t timeOut = 0;
};

class SetCounterSignal : public SigBase
{
    TYPED_OBJECT(SetCounterSignal)

public:
    SetCounterSignal();
    SetCounterSignal(int32_t counter, bool onlyIfZero, int32_t value, int32_t kind);
    ~SetCounterSignal() override;

    int32_t counter = 0;
    bool onlyIfZero = false;
    int32_t value = 0;
    // KIND_ANALYSIS_PHASE addresses the analysis-phase counter whatever the id.
    int32_t kind = ValueChange::KIND_PLAIN;
};

// Not taken by the counter manager: it goes to the system handling like any unknown signal.
class SetCounterTimeoutSignal : public SigBase
{
    TYPED_OBJECT(SetCounterTimeoutSignal)

public:
    SetCounterTimeoutSignal();
    SetCounterTimeoutSignal(int32_t counter, int32_t timeout);
    ~SetCounterTimeoutSignal() override;

    int32_t counter = 0;
    int32_t timeout = 0;
};

// Kept by an enhanced counter and returned to its sender when the counter's value becomes the
// threshold; result -1 when the counter is unknown.
class ThresholdNotificationSignal : public SigBase
{
    TYPED_OBJECT(ThresholdNotificationSignal)

public:
    static constexpr uint16_t UPPER = 1;
    static constexpr uint16_t LOWER = 2;

    ThresholdNotificationSignal();
    // An upper threshold of 0 means no limit: it is kept as 2147483647.
    ThresholdNotificationSignal(int32_t counter, uint16_t kind, int32_t threshold);
    ~ThresholdNotificationSignal() override;

    bool isUpper() const { return kind == UPPER; }

    int32_t counter = 0;
    int32_t threshold = 0;
    uint16_t kind = LOWER;
    int32_t result = 0;
};

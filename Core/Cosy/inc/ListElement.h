#pragma once

#include "CosyItem.h"

#include <cstdint>
#include <string>
#include <vector>

class ActionClockSignal;
class CosyList;
class DecCounter;
class TotabSignal;

// One element of a sequencer list: a small state machine that the list drives in its own process. The
// list calls execute on its current element and makes the answer the current index; an element that
// answers its own index waits for a signal, which the list hands to it.
class ListElement : public CosyItem
{
public:
    // The controller id of the instructions and parameter requests that lists send.
    static constexpr int32_t LIST_CU_ID = static_cast<int32_t>(0x80041213u);

    // Every list element is of this kind.
    static constexpr int16_t KIND_LIST_ELEMENT = 2;
    static constexpr int32_t EVENT_ABORT = 399;
    // The event of a wait for a clock whose clock action was aborted ('V').
    static constexpr int32_t EVENT_CLOCK_ABORTED = 398;
    // The answer to an element line whose time the element cannot hold.
    static constexpr int32_t REPLY_BAD_TIME = 502;

    ListElement();
    ~ListElement() override;
    // The element's step: the index of the element to run next (its own index: it waits).
    virtual int32_t execute(CosyList& list) = 0;
    virtual void totabReply(CosyList& list, TotabSignal& reply);
    virtual void timeOver();
    // The clock manager's answer to a wall-clock request of the element.
    virtual void clockAction(ActionClockSignal& answer);
    // The sync manager's answer to a wait for a sync.
    virtual void syncAvailable(bool available, int32_t sync);
    // The sync manager's answer to a check for syncs.
    virtual void checkSync(bool available);
    // The counter manager has applied the element's decrement.
    virtual void counterDecremented(DecCounter& signal);
    // The list links a block element to its partner: an IF's skip target, an ELSE's IF, a REPT's exit.
    virtual void setPartner(int32_t) {}
    virtual void reset();
    // Appends one line describing the element.
    virtual void dump(std::string& out) const = 0;

    void setSyncs(const int32_t* values, int32_t n);
    int32_t getSync(int32_t index) const;

    // The common abort path: the list halts, error event 399 follows; next is 0, the ERROR element.
    void abortList(CosyList& list, int32_t& next, int32_t& newState, int32_t& newSubState, int32_t code);

    std::string stateText() const;
    int32_t getNext() const { return next; }
    void setNext(int32_t value) { next = value; }
    int32_t getSelf() const { return self; }
    void setSelf(int32_t value) { self = value; }
    int32_t getNesting() const { return nesting; }
    void setNesting(int32_t value) { nesting = value; }
    bool isLinked() const { return linked; }
    void setLinked(bool value) { linked = value; }

protected:
    // Appends one "." per block depth.
    void appendIndent(std::string& out) const;
    // Appends the indent, the text and " : self=%i, next=%i" with the line's own ending.
    void dumpLine(std::string& out, const std::string& ending = "\n") const;
    // Argument index of the line as hundredths of a second, or 0 when absent. A time beyond 32 signed
    // bits answers the line with 502.
    static int32_t readHundredths(TotabSignal& line, uint32_t index);

    int32_t nesting = 0;
    int32_t next = 0;
    int32_t self = 0;
    bool linked = false;
    std::vector<int32_t> syncs;
    bool syncsSet = false;
    int32_t waitTime = 0;
};

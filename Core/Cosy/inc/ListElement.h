#pragma once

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
class ListElement
{
public:
    enum State : int32_t
    {
        READY = 0,
        EXECUTING = 1,
        WAITING = 2,
        DEAD = 0xAFFE,
    };
    enum SubState : int32_t
    {
        IDLE = 0,
        REPLY = 1,
        SYNC_AVAILABLE_WAIT_FOR_REPLY = 2,
        AWAITSYNC = 3,
        CHECKSYNC = 4,
        AVAILABLE = 5,
        SEND_EVENT = 6,
        REPLY_NOERROR = 7,
        BAD_ACK = 8,
        WCKL_ABORTED = 9,
        TOUT = 10,
        WAIT_DEC_COUNTER = 11,
        ERROR = 12,
    };
    // Every list element is of this kind.
    static constexpr int16_t KIND_LIST_ELEMENT = 2;
    static constexpr int32_t EVENT_ABORT = 399;
    // The event of a wait for a clock whose clock action was aborted ('V').
    static constexpr int32_t EVENT_CLOCK_ABORTED = 398;
    // The answer to an element line whose time the element cannot hold.
    static constexpr int32_t REPLY_BAD_TIME = 502;

    ListElement();
    virtual ~ListElement();
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;

    // Reads the element line: text, token and the list name (argument 0); false without argument 0.
    virtual bool setup(TotabSignal& line);
    bool isKind(int16_t value) const { return value == kind; }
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
    const std::string& getText() const { return text; }
    const std::string& getListName() const { return listName; }
    int32_t getToken() const { return token; }
    int32_t getError() const { return error; }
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

    const int16_t kind = KIND_LIST_ELEMENT;
    std::string listName = "nope";
    int32_t token = 0;
    int32_t state = READY;
    int32_t subState = IDLE;
    int32_t error = 0;
    std::string text = "nope";
    int32_t nesting = 0;
    int32_t next = 0;
    int32_t self = 0;
    bool linked = false;
    std::vector<int32_t> syncs;
    bool syncsSet = false;
    int32_t waitTime = 0;
};

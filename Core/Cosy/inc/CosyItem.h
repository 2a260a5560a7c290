#pragma once

#include <cstdint>
#include <string>

class TotabSignal;

// The root of what a sequencer list holds: an item of a kind, read from its line (its text, token and the
// list it belongs to), with a state, a sub-state that says what it waits for or what has arrived, and an
// error code.
class CosyItem
{
public:
    enum ElementState : int32_t
    {
        READY = 0,
        EXECUTING = 1,
        WAITING = 2,
        DEAD = 0xAFFE,
    };
    enum ElementSubState : int32_t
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

    explicit CosyItem(int16_t kind);
    virtual ~CosyItem();
    CosyItem(const CosyItem&) = delete;
    CosyItem& operator=(const CosyItem&) = delete;

    // Reads the item's line: text, token and the list name (argument 0); false without argument 0.
    virtual bool setup(TotabSignal& line);
    bool isKind(int16_t value) const { return value == kind; }

    const std::string& getText() const { return text; }
    const std::string& getListName() const { return listName; }
    int32_t getToken() const { return token; }
    int32_t getError() const { return error; }

protected:
    const int16_t kind;
    std::string listName = "nope";
    int32_t token = 0;
    int32_t state = READY;
    int32_t subState = IDLE;
    int32_t error = 0;
    std::string text = "nope";
};

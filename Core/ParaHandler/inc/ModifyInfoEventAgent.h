#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Mutex.h"

// Tells controllers when settings they have read were changed: for each kind of settings (sequencer
// lists, time table, HOME parameters, system parameters) it keeps the controllers that read them and
// sends each one event ('V' 204, 203, 202, 201) at the next change, none more until the controller
// reads again. It counts changes in the NV block "ModifyCounter" (in memory when the core keeps no
// such block), which tells the method data whether the active method was modified, and keeps the
// modified flag of "PARA:MOD".
//
// One agent per block; any process of the block calls it. Every operation takes the agent's lock;
// creation and removal take one program-wide lock. Events are sent after the agent's lock is
// released; the counter's read and write are kept together by a lock of their own.
class ModifyInfoEventAgent
{
public:
    enum Kind
    {
        SEQUENCER_LISTS = 0,
        TIME_TABLE = 1,
        HOME_PARAMETERS = 2,
        SYSTEM_PARAMETERS = 3,
    };
    static constexpr int32_t KIND_COUNT = 4;
    static constexpr int32_t EVENT_MODIFIED = 200;
    // The controller id of the commands with which method data are loaded: such a change notifies,
    // but subscribes nobody and is not counted.
    static constexpr int32_t METHOD_DATA_CONTROLLER = static_cast<int32_t>(0x80001213u);
    static constexpr const char* COUNTER_BLOCK = "ModifyCounter";

    // The agent of the calling block, made (with its counter block) when the block has none.
    static void createAgent();
    static void destroyAgent();
    // The calling block's agent; panics when the block has none.
    static ModifyInfoEventAgent& getAgent();
    // The calling block's agent, or none.
    static ModifyInfoEventAgent* findAgent();

    // The event number of a kind (204 down to 201).
    static int32_t eventOf(Kind kind);

    // The controller read the settings of kind: its next change of that kind reaches it again.
    void subscribe(Kind kind, int32_t controller);
    void forgetController(int32_t controller);
    // A change of kind made by controller.
    void reportChange(Kind kind, int32_t controller);

    void setModified(bool on);
    bool isModified();
    // The value of "ModifyCounter" (-1 for an erased block).
    int32_t readCounter();
    // Whether the counter is not 0: the active method was modified since it was saved or loaded.
    bool isCounterSet();
    // Writes the counter as 1 or 0.
    void writeCounter(bool on);
    // The one-byte non-volatile cell (a handle of the block's NVRAMHandler) that tells whether the
    // instrument settings are valid: a change of the time table or of HOME parameters writes 0 into it
    // and sends trigger 398.
    void setIsetCell(int32_t handle);

private:
    struct Entry
    {
        int32_t controller;
        int32_t pendingEvent;
    };
    using Events = std::vector<std::pair<int32_t, int32_t>>;

    ModifyInfoEventAgent();

    static bool neverSubscribes(int32_t controller);
    void registerController(int32_t controller) REQUIRES(lock);
    void notify(Entry& entry, int32_t event, Events& events) REQUIRES(lock);
    void raiseModified(Events& events) REQUIRES(lock);
    // Writes 0 into the instrument-settings cell; whether there is one.
    bool invalidateIsetCell() REQUIRES(lock);
    static void send(const Events& events);
    void incrementCounter();
    int32_t loadCounter() REQUIRES(counterLock);
    void storeCounter(int32_t value) REQUIRES(counterLock);

    Mutex lock;
    Mutex counterLock;
    std::map<int32_t, Entry> subscriptions[KIND_COUNT] GUARDED_BY(lock);
    bool modified GUARDED_BY(lock) = false;
    int32_t isetCell GUARDED_BY(lock) = -1;
    bool counterAllocated = false;
    int32_t unsavedCounter GUARDED_BY(counterLock) = 0;
};

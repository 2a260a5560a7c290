/*
 * Tells subscribed controllers that parameters or the time table have changed, with one agent for
 * each block. reportChange is the main path: under the agent's lock it marks the entries and
 * collects the events, then after releasing the lock it counts the change and sends them. An entry
 * gets one event and then stays silent until subscribe arms it again. Separate locks guard the map
 * of agents, the subscriptions and the change counter, which lives in non-volatile memory when a
 * block could be allocated for it.
 */
#include "ModifyInfoEventAgent.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "EventController.h"
#include "EventSignal.h"
#include "NVRAMHandler.h"
#include "NvBlockStore.h"
#include "OSUtilProcessInfo.h"

#include <cstring>

namespace
{
constexpr int32_t EVENT_TYPE_V = 'V';
constexpr uint32_t COUNTER_SIZE = 4;
constexpr int32_t TRIGGER_ISET_INVALID = 398;

// The agents of the blocks under the program-wide lock, which lives as long as the program.
struct Agents
{
    Mutex lock;
    BlockMap<ModifyInfoEventAgent*> blocks GUARDED_BY(lock);
};

Agents& agents()
{
    static Agents all;
    return all;
}
}  // namespace

ModifyInfoEventAgent::ModifyInfoEventAgent() = default;

// A second call in the same block keeps the existing agent. Without an installed store
// counterAllocated is not set here, and the counter then lives in unsavedCounter.
void ModifyInfoEventAgent::createAgent()
{
    Agents& all = agents();
    MutexLock guard(all.lock);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (all.blocks.Contains(block))
        return;
    auto* agent = new ModifyInfoEventAgent();
    if (NvBlockStore* store = NvBlockStore::installed())
        agent->counterAllocated = store->allocate(COUNTER_BLOCK, COUNTER_SIZE, NvBlockStore::POWER_FAIL);
    all.blocks.Insert(block, agent);
}

void ModifyInfoEventAgent::destroyAgent()
{
    Agents& all = agents();
    MutexLock guard(all.lock);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!all.blocks.Contains(block))
    {
        PANIC("Block not found");
        return;
    }
    delete all.blocks.Get(block);
    all.blocks.Remove(block);
}

ModifyInfoEventAgent* ModifyInfoEventAgent::findAgent()
{
    Agents& all = agents();
    MutexLock guard(all.lock);
    const int32_t block = OSUtil::GetCurrentBlock();
    return all.blocks.Contains(block) ? all.blocks.Get(block) : nullptr;
}

// Needs createAgent to have run in this block. If PANIC returns, callers share one static agent
// that belongs to no block.
ModifyInfoEventAgent& ModifyInfoEventAgent::getAgent()
{
    ModifyInfoEventAgent* agent = findAgent();
    if (agent == nullptr)
    {
        PANIC("ModifyInfoEventAgent::getAgent() called before -::createAgent()");
        static ModifyInfoEventAgent none;
        return none;
    }
    return *agent;
}

// Event numbers count down from 204: a kind with the value 2 gives 202.
int32_t ModifyInfoEventAgent::eventOf(Kind kind)
{
    return 204 - static_cast<int32_t>(kind);
}

bool ModifyInfoEventAgent::neverSubscribes(int32_t controller)
{
    return controller == 0 || controller == -1 || controller == METHOD_DATA_CONTROLLER;
}

// Subscribing also arms the entry again: clearing pendingEvent lets the next change of this kind
// through.
void ModifyInfoEventAgent::subscribe(Kind kind, int32_t controller)
{
    if (neverSubscribes(controller))
        return;
    MutexLock guard(lock);
    registerController(controller);
    subscriptions[kind][controller].pendingEvent = 0;
}

// A controller is entered in all lists or in none, and forgetController keeps to that as well, so
// looking into the first list is enough. The caller must hold the lock.
void ModifyInfoEventAgent::registerController(int32_t controller)
{
    if (subscriptions[0].count(controller) != 0)
        return;
    for (auto& list : subscriptions)
        list[controller] = Entry{controller, 0};
}

void ModifyInfoEventAgent::forgetController(int32_t controller)
{
    MutexLock guard(lock);
    for (auto& list : subscriptions)
        list.erase(controller);
}

// The changing controller becomes known in the lists before they are walked, so it is notified
// too. System parameter changes and those from METHOD_DATA_CONTROLLER are not counted.
void ModifyInfoEventAgent::reportChange(Kind kind, int32_t controller)
{
    if (controller == 0 || controller == -1)
        return;
    Events events;
    bool counted = false;
    bool isetInvalidated = false;
    {
        MutexLock guard(lock);
        if (kind == TIME_TABLE || kind == HOME_PARAMETERS)
        {
            isetInvalidated = invalidateIsetCell();
            raiseModified(events);
        }
        if (controller != METHOD_DATA_CONTROLLER)
        {
            registerController(controller);
            counted = kind != SYSTEM_PARAMETERS;
        }
        for (auto& [id, entry] : subscriptions[kind])
            notify(entry, eventOf(kind), events);
    }
    // Counting, the trigger and the sending happen outside the lock, so other callers are not held
    // up by memory access or signals.
    if (counted)
        incrementCounter();
    if (isetInvalidated)
        EventController::sendTrigger(TRIGGER_ISET_INVALID);
    send(events);
}

void ModifyInfoEventAgent::setIsetCell(int32_t handle)
{
    MutexLock guard(lock);
    isetCell = handle;
}

// A negative handle means that no cell has been set. The result says that a write was attempted,
// not that it succeeded.
bool ModifyInfoEventAgent::invalidateIsetCell()
{
    if (isetCell < 0 || !NVRAMHandler::exists())
        return false;
    const uint8_t invalid = 0;
    (void)NVRAMHandler::instanceForCore()->write(isetCell, &invalid, 1);
    return true;
}

// Example: two changes in a row without a new subscribe give one event, since the first leaves
// pendingEvent non-zero.
void ModifyInfoEventAgent::notify(Entry& entry, int32_t event, Events& events)
{
    if (entry.pendingEvent != 0)
        return;
    entry.pendingEvent = event;
    events.emplace_back(event, entry.controller);
}

// Only the step from unmodified to modified raises events; further changes stay quiet until
// setModified(false). The time table list serves as the list of known controllers.
void ModifyInfoEventAgent::raiseModified(Events& events)
{
    if (modified)
        return;
    modified = true;
    for (const auto& [id, entry] : subscriptions[TIME_TABLE])
        events.emplace_back(EVENT_MODIFIED, id);
}

void ModifyInfoEventAgent::send(const Events& events)
{
    // Each event goes to its subscriber alone.
    for (const auto& [event, controller] : events)
        EventSignal::sendEvent(EVENT_TYPE_V, event, 0, controller, 0, false);
}

void ModifyInfoEventAgent::setModified(bool on)
{
    Events events;
    {
        MutexLock guard(lock);
        if (on)
            raiseModified(events);
        else
            modified = false;
    }
    send(events);
}

bool ModifyInfoEventAgent::isModified()
{
    MutexLock guard(lock);
    return modified;
}

int32_t ModifyInfoEventAgent::readCounter()
{
    MutexLock guard(counterLock);
    return loadCounter();
}

bool ModifyInfoEventAgent::isCounterSet()
{
    return readCounter() != 0;
}

void ModifyInfoEventAgent::writeCounter(bool on)
{
    MutexLock guard(counterLock);
    storeCounter(on ? 1 : 0);
}

void ModifyInfoEventAgent::incrementCounter()
{
    // The processes of a block count one after the other: the read and the write of one change stay
    // together.
    MutexLock guard(counterLock);
    const int32_t value = loadCounter();
    // An erased block (-1) counts from 1; the largest value wraps to the smallest as a 32-bit count.
    storeCounter(value == -1 ? 1 : static_cast<int32_t>(static_cast<uint32_t>(value) + 1u));
}

// The caller holds counterLock, which keeps load and store of one change together. A failed read
// counts as 0. Without an allocated block the value in memory is used, and storeCounter makes the
// same choice.
int32_t ModifyInfoEventAgent::loadCounter()
{
    NvBlockStore* store = NvBlockStore::installed();
    if (!counterAllocated || store == nullptr)
        return unsavedCounter;
    uint8_t bytes[COUNTER_SIZE] = {};
    if (!store->read(COUNTER_BLOCK, bytes, COUNTER_SIZE))
        return 0;
    int32_t value = 0;
    std::memcpy(&value, bytes, COUNTER_SIZE);
    return value;
}

void ModifyInfoEventAgent::storeCounter(int32_t value)
{
    NvBlockStore* store = NvBlockStore::installed();
    if (!counterAllocated || store == nullptr)
    {
        unsavedCounter = value;
        return;
    }
    uint8_t bytes[COUNTER_SIZE];
    std::memcpy(bytes, &value, COUNTER_SIZE);
    (void)store->write(COUNTER_BLOCK, bytes, COUNTER_SIZE);
}

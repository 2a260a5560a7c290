#pragma once

#include <cstdint>
#include <vector>

#include "AppProcess.h"
#include "Mutex.h"

class TriggerSignal;

// The event controller of a block: the process "EventController", one per dynamic core, kept in a
// per-block map. Triggers, events and errors of the block's processes reach it through the installed
// sender; the controller keeps the triggers it has been given, in order, for the rules that act on
// them. The blocks' group memberships are a process-wide map.
//
// The process runs on its own thread; the static operations may be called from any thread.
class EventController : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // The trigger that follows every error event.
    static constexpr int32_t TRIGGER_ERROR = 1;
    // Triggers kept; the oldest go first.
    static constexpr size_t MAX_KEPT_TRIGGERS = 1000;

    // Where triggers and events go. The default delivers a trigger to the controller of the calling
    // block (nothing when it has none) and an event through EventSignal::sendEvent.
    class Sender
    {
    public:
        virtual void trigger(int32_t number) = 0;
        virtual void event(int32_t type, int32_t number, int32_t parameter) = 0;

    protected:
        ~Sender() = default;
    };

    EventController();
    ~EventController() override;

    void sigHandler(SigBase* signal) override;

    // The triggers the controller was given, oldest first.
    std::vector<int32_t> getTriggers() const;

    // The controller of the calling block; null when it has none.
    static EventController* getInstance();
    // Enters the controller as the calling block's ("Too many blocks" when the map is full).
    static void enter(EventController* controller);
    // Forgets the calling block's controller ("Block not found" when it has none).
    static void leave();

    static void sendTrigger(int32_t number);
    static void sendEvent(int32_t type, int32_t number, int32_t parameter);
    // An error event ('E') with number and parameter, then trigger 1.
    static void sendError(int32_t number, int32_t parameter);

    // ORs value into the block's group word, creating it with 0 first.
    static void registerGroupMember(int32_t block, uint32_t value);
    // The block's group word; 0 when it has none.
    static uint32_t getGroupMembers(int32_t block);

    // Installs sender (null puts the default back) and answers the one it replaces.
    static Sender* installSender(Sender* sender);

private:
    void keep(TriggerSignal* signal);

    mutable Mutex mutex;
    std::vector<int32_t> triggers GUARDED_BY(mutex);
};

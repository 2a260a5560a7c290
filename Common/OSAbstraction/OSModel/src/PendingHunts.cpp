/*
 * Keeps the unanswered hunts in one list under a mutex. AddLocked relies on the lock its caller
 * holds, whereas Answer takes it itself, so Answer must not be called with it held.
 */
#include "PendingHunts.h"

#include "OSUtilProcessInfo.h"
#include "QueueElement.h"
#include "SignalDelivery.h"

PendingHunts& PendingHunts::Instance()
{
    // Never destroyed: its entries may be answered while the program's statics go away.
    static PendingHunts* hunts = new PendingHunts;
    return *hunts;
}

void PendingHunts::AddLocked(const char* name, int32_t userWord, QueueElement* element)
{
    entries.push_back({std::string(name).substr(0, OSUtil::MAX_NAME_LENGTH), userWord, element});
}

void PendingHunts::Answer(const char* name, int32_t sender)
{
    std::vector<QueueElement*> answers;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = entries.begin(); it != entries.end();)
        {
            if (it->name == name)
            {
                answers.push_back(it->element);
                it = entries.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    // Posting starts only after the list's lock is released, and hunters are answered in the order
    // their entries were added.
    for (QueueElement* element : answers)
        SignalDelivery::Post(element, element->destination, sender);
}

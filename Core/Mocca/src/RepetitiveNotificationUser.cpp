/*
 * Keeps the repetitive notifications of one process in a map keyed by notification id. Adding is
 * limited to MAX_NOTIFICATIONS entries, and both adding and removing report the resulting count,
 * or -1 on failure.
 */
#include "RepetitiveNotificationUser.h"

#include "Trace.h"

namespace
{
TraceScope userScope("RepetitiveNotificationUser");
}

RepetitiveNotificationUser::RepetitiveNotificationUser(int32_t pid) : pid(pid) {}

RepetitiveNotificationUser::~RepetitiveNotificationUser() = default;

// The limit is tested before the id is looked up, so with a full map even an id that is already
// present gets -1. Below the limit a known id keeps its existing notification, the new parameters
// are dropped, and the unchanged count is returned.
int32_t RepetitiveNotificationUser::addNotification(int32_t id, int32_t mode, double volSlice, double timeSlice,
                                                    bool onlyDuringRun, bool removeAfterCheck, double startVol,
                                                    double startTime)
{
    if (notifications.size() >= MAX_NOTIFICATIONS)
    {
        TRACE_PRINTF(userScope, 1, "RepetitiveNotificationUser::addNotification(): max num exceeded!");
        return -1;
    }
    if (notifications.find(id) == notifications.end())
        notifications[id] = std::make_unique<RepetitiveNotification>(pid, id, mode, volSlice, timeSlice, onlyDuringRun,
                                                                      removeAfterCheck, startVol, startTime);
    const auto count = static_cast<int32_t>(notifications.size());
    TRACE_PRINTF(userScope, 1,
                 "RepetitiveNotificationUser::addNotification( #%d): id %d vol %.3f time %.3f startVol %.3f startTime %.3f",
                 static_cast<int>(count), static_cast<int>(id), volSlice, timeSlice, startVol, startTime);
    return count;
}

// Erasing destroys the notification, since the map owns it. Removing the last entry returns 0, so
// 0 is a success and only -1 means an unknown id.
int32_t RepetitiveNotificationUser::removeNotification(int32_t id)
{
    if (notifications.erase(id) == 0)
    {
        TRACE_PRINTF(userScope, 1, "RepetitiveNotificationUser::removeNotification(): not found %d", static_cast<int>(id));
        return -1;
    }
    TRACE_PRINTF(userScope, 1, "RepetitiveNotificationUser::removeNotification(): %d", static_cast<int>(id));
    return static_cast<int32_t>(notifications.size());
}

#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "RepetitiveNotification.h"

// The notifications of one owner process, by id, at most 10. A value of the repetitive-notification
// process, used on its thread (and by its dump under its lock).
class RepetitiveNotificationUser
{
public:
    static constexpr size_t MAX_NOTIFICATIONS = 10;

    explicit RepetitiveNotificationUser(int32_t pid);
    ~RepetitiveNotificationUser();

    // The count after adding, or -1 when the user already holds 10; an id held already stays as it is.
    int32_t addNotification(int32_t id, int32_t mode, double volSlice, double timeSlice, bool onlyDuringRun,
                            bool removeAfterCheck, double startVol, double startTime);
    // The count after removing, or -1 for an unknown id.
    int32_t removeNotification(int32_t id);

    int32_t getPid() const { return pid; }
    std::map<int32_t, std::unique_ptr<RepetitiveNotification>>& getNotifications() { return notifications; }
    const std::map<int32_t, std::unique_ptr<RepetitiveNotification>>& getNotifications() const
    {
        return notifications;
    }

private:
    int32_t pid;
    std::map<int32_t, std::unique_ptr<RepetitiveNotification>> notifications;
};

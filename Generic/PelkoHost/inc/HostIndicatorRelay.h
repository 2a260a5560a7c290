#pragma once

#include <cstdint>
#include <functional>

#include "HostPostIndicator.h"

// Carries the indicator posts of the firmware threads to the dialog: the installed function queues each
// post to the dialog's thread (it must not touch the dialog itself) and is called in the order of the
// posts. Removing it waits for a post in progress, so the dialog may go once Remove has returned. Any
// firmware thread may post; Install and Remove run on the dialog's thread.
class HostIndicatorRelay
{
public:
    using Queue = std::function<void(HostIndicator indicator, int32_t value)>;

    static void Install(Queue queue);
    static void Remove();
};

/*
 * Gives up a held signal through free(), not plain delete.
 */
#include "SignalHandle.h"

#include "SigBase.h"

void SignalFree::operator()(SigBase* signal) const
{
    if (signal != nullptr)
        signal->free();
}

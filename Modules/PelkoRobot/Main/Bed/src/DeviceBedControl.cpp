#include "DeviceBedControl.h"

#include "ListSignal.h"
#include "Trace.h"

#include <algorithm>
#include <iterator>
#include <string>


namespace
{
TraceScope bedControlScope("DeviceBedControl");
}  // namespace

DeviceBedControl* DeviceBedControl::instance()
{
    static DeviceBedControl device;
    return &device;
}

DeviceBedControl::DeviceBedControl() : BedDevice("DeviceBedControl", bedControlScope, true) {}

bool DeviceBedControl::handleTagActivationCmdSig(TagActivationCmdSig*)
{
    return false;
}

bool DeviceBedControl::handleListSignal(ListSignal* signal)
{
    const std::string& keyword = signal->getKeyword();
    if (std::find(std::begin(LISTINGS), std::end(LISTINGS), keyword) == std::end(LISTINGS))
        return false;
    signal->returnToRequester();
    return true;
}

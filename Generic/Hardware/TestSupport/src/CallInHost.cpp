/*
 * Wraps body as work answering 0, which keeps it distinct from the call's NO_ANSWER, 1.
 */
#include "CallInHost.h"

#include "BLDCDeviceCallSig.h"
#include "BLDCMotorOpSeqDev.h"

#include <string>

int32_t CallInHost(BLDCMotorOpSeqDev& axis, const std::function<void()>& body)
{
    std::string text;
    return BLDCDeviceCallSig::call(
        axis,
        [&](std::string&) {
            body();
            return 0;
        },
        text);
}

#include "TracePointInt32.h"

#include "RawDataSignalService.h"
#include "SignalType.h"

#include <sys/uio.h>
#include <unistd.h>

TYPED_OBJECT_DEFINE(TracePointInt32, TracePointBase, SignalType::KIND_OTHER, "TracePointInt32")

TracePointInt32::TracePointInt32(const std::string& name, const int32_t* address, const Rational& scale,
                                 const std::string& unit, bool checked)
    : TracePointBase(name, scale, unit), address(address), checked(checked)
{
}

bool TracePointInt32::readChecked(const int32_t* address, int32_t& value)
{
    // The kernel copies from our own address space and reports an unmapped or unreadable page as an
    // error instead of a fault.
    iovec local{&value, sizeof value};
    iovec remote{const_cast<int32_t*>(address), sizeof value};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(sizeof value);
}

RawDataItem* TracePointInt32::makePoint(RawDataSignalService& rawData, uint16_t source)
{
    int32_t value = 0;
    if (!checked)
        value = *address;
    else if (!readChecked(address, value))
        value = 0;
    return rawData.makeScaledInt32Point(source, value, getScale());
}

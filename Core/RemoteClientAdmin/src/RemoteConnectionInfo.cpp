/*
 * Copies the details of a connection out of its open signal, so that they can outlive it, and
 * formats them as text.
 */
#include "RemoteConnectionInfo.h"

#include "RemoteClientOpenSig.h"

#include <sstream>

RemoteConnectionInfo::RemoteConnectionInfo(const RemoteClientOpenSig& opened)
    : serviceName(opened.serviceName), moduleId(opened.moduleId), index(opened.index), rsid(opened.rsid),
      adminPid(opened.getSender())
{
}

std::string RemoteConnectionInfo::text() const
{
    // An rsid of 0 is left out; otherwise the end reads like "Idx=7, RS-Id=0x8001", the index
    // staying decimal.
    std::ostringstream out;
    out << serviceName << ", " << moduleId << ", Idx=" << index;
    if (rsid != 0)
        out << ", RS-Id=0x" << std::hex << rsid;
    return out.str();
}

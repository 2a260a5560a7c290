/*
 * Makes, copies, compares and serializes the cookie that marks actions as belonging to one
 * sequence. A fresh cookie takes its identity from the module, the creation time and a counter
 * shared by the processes, and a copy keeps that identity. The mode travels with it but takes no
 * part in the comparison.
 */
#include "OpSeqCookie.h"

#include "OSUtilClock.h"
#include "SignalType.h"
#include "VersionInfo.h"

#include <atomic>

TYPED_OBJECT_DEFINE(OpSeqCookie, TypedObject, SignalType::KIND_OTHER, OpSeqCookie::CLASS_ID, "OpSeqCookie",
                    &newTypedObject<OpSeqCookie>)

namespace
{
// Shared by every process that makes cookies: read and incremented in one step.
std::atomic<uint32_t> cookieCounter{0};
}  // namespace

OpSeqCookie::OpSeqCookie()
    : moduleId(VersionInfo::MakeUniqueId(VersionInfo::GetType(-1), VersionInfo::GetSerialNumber(-1))),
      creationTime(static_cast<uint32_t>(OSUtil::GetTime())),
      sequenceNumber(cookieCounter.fetch_add(1)),
      mode(MODE_NORMAL)
{
}

OpSeqCookie::OpSeqCookie(const OpSeqCookie& other)
    : TypedObject(other),
      SerializeBase(other),
      moduleId(other.moduleId),
      creationTime(other.creationTime),
      sequenceNumber(other.sequenceNumber),
      mode(other.mode)
{
}

OpSeqCookie& OpSeqCookie::operator=(const OpSeqCookie& other)
{
    moduleId = other.moduleId;
    creationTime = other.creationTime;
    sequenceNumber = other.sequenceNumber;
    mode = other.mode;
    return *this;
}

OpSeqCookie::~OpSeqCookie() = default;

bool OpSeqCookie::isSame(const OpSeqCookie& other) const
{
    // The mode is left out, so a cookie switched to atomic running still matches the other copies
    // of its sequence.
    return moduleId == other.moduleId && creationTime == other.creationTime && sequenceNumber == other.sequenceNumber;
}

void OpSeqCookie::SerializeData(int32_t serializeMode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeU32(moduleId, serializeMode, cursor, remaining);
    serializeU32(creationTime, serializeMode, cursor, remaining);
    serializeU32(sequenceNumber, serializeMode, cursor, remaining);
    serializeI32(mode, serializeMode, cursor, remaining);
}

// The null cookie is an ordinary one made on first use; devices compare with it through isSame to
// mean that nobody holds a lock.
const OpSeqCookie& OpSeqCookie::nullCookie()
{
    static const OpSeqCookie cookie;
    return cookie;
}

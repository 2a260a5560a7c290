/*
 * Starts from the simple slave's in-memory fields and, once that base is constructed, overwrites
 * or clears them with fixed values.
 */
#include "VersionInfoImplementationUnknown.h"

namespace
{
const char* const UNKNOWN = "unknown";
}  // namespace

VersionInfoImplementationUnknown::VersionInfoImplementationUnknown() : VersionInfoImplementationSlaveSimple(false, "", "")
{
    revision = UNKNOWN;
    resRevision.clear();
    resBuildNo.clear();
    buildDate = UNKNOWN;
    buildUser = UNKNOWN;
    buildPath = UNKNOWN;
    manufactDate.clear();
    boardInfo.clear();
}

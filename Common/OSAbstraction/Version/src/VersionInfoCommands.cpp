#include "VersionInfoCommands.h"

#include "BoardInfoFile.h"
#include "Console.h"
#include "ForcedDebugRevision.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceShell.h"
#include "VersionInfo.h"

#include <string>

// The debug commands of the version information: the version dump, the forced debug revision and the
// board information.

namespace
{
// A block without version information has nothing to show or change: one line says so.
bool reportUnknownBlock(const char* command)
{
    if (VersionInfo::IsKnownBlock())
        return false;
    TRACE_FORCE_STREAM(command << ": no version info for this block");
    return true;
}

int dumpVersionInfo(StringTokenizer&)
{
    if (reportUnknownBlock("DumpVersionInfo"))
        return TraceFunction::SUCCESS;
    TRACE_FORCE_STREAM("************* VERSION INFO *************");
    TRACE_FORCE_STREAM("rev  : " << VersionInfo::GetRevision());
    TRACE_FORCE_STREAM("bln  : " << VersionInfo::GetBuildNo());
    TRACE_FORCE_STREAM("path : " << VersionInfo::GetBuildPath());
    TRACE_FORCE_STREAM("user : " << VersionInfo::GetBuildUser());
    TRACE_FORCE_STREAM("date : " << VersionInfo::GetBuildDate());
    TRACE_FORCE_STREAM("arev : " << VersionInfo::GetOtherRevision());
    TRACE_FORCE_STREAM("abln : " << VersionInfo::GetOtherBuildNo());
    TRACE_FORCE_STREAM("bid  : " << VersionInfo::GetBoardId());
    TRACE_FORCE_STREAM("mfg  : " << VersionInfo::GetManufactDate());
    TRACE_FORCE_STREAM("type : " << VersionInfo::GetType());
    TRACE_FORCE_STREAM("ser  : " << VersionInfo::GetSerialNumber());
    TRACE_FORCE_STREAM("****************************************");
    return TraceFunction::SUCCESS;
}

int moduleForceDebugRevision(StringTokenizer& arguments)
{
    if (reportUnknownBlock("ModuleForceDebugRevision"))
        return TraceFunction::SUCCESS;
    unsigned n = 0;
    if (!arguments.GetUnsigned(0, n))
        n = 0;
    const std::string revision = VersionInfo::GetRevision();
    const bool before = VersionInfo::IsForcedDebugRevision(revision);
    TRACE_FORCE_STREAM("ModuleForceDebugRevision(" << n << ")");
    const bool enable = n == 1;
    if (enable)
    {
        ForcedDebugRevision::Enable(revision);
        TRACE_FORCE_STREAM("  state: enabled for " << revision);
        TRACE_FORCE_STREAM("  CAUTION: debug-revision stays enabled for this revision until disabled again");
    }
    else
    {
        ForcedDebugRevision::Disable();
        TRACE_FORCE_STREAM("  state: disabled (==normal)");
    }
    TRACE_FORCE_STREAM("  state " << (before == enable ? "unchanged - valid now"
                                                       : "changed - valid after next module start"));
    return TraceFunction::SUCCESS;
}

TraceFunction dumpVersionInfoFunction(&dumpVersionInfo, "DumpVersionInfo()   -  dumps VersionInfo content");
TraceFunction moduleForceDebugRevisionFunction(
    &moduleForceDebugRevision,
    "ModuleForceDebugRevision( 0 | 1 ) - enable (1) or disable (0) that actual revision is treated as debug-revision");

int boardInfoCommand(int argc, char** argv)
{
    if (argc > 2)
    {
        consolePrint("Syntax Error\n");
        return 1;
    }
    if (argc == 2)
    {
        BoardInfoFile::Write(argv[1]);
        return 0;
    }
    std::string text;
    if (BoardInfoFile::Read(text))
        consolePrintf("%s\n", text.c_str());
    return 0;
}
} // namespace

void RegisterBoardInfoCommand()
{
    TraceShell::RegisterCommand("binfo", "binfo [<info_str>]", "set/query board info field", &boardInfoCommand);
}

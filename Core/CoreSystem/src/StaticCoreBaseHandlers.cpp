// The handlers of failed assertions, panics and exhausted memory that the static core installs, and the
// assertion file they write.

#include "StaticCoreBase.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "FileSystem.h"
#include "GPInfoSignal.h"
#include "OSUtilClock.h"
#include "OSUtilHost.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "StaticCoreBaseState.h"
#include "TextHelper.h"

#include <cstdio>
#include <new>
#include <string>

namespace
{
constexpr const char* RULE = "#####################################################################";

// The assertion file's lines as one text.
std::string AssertionReport(const char* file, int line, const char* kind, const char* message)
{
    char time[32] = "";
    OSUtil::FormatTime(time, sizeof time, "%Y-%m-%d %H:%M:%S");
    std::string report = std::string("\n") + RULE + "\n" + kind + " occured\n" + time + "\n" + kind +
                         " handler called from\n" + "  file:    " + file + "\n" + "  line:    " +
                         std::to_string(line) + "\n";
    const std::string stack = OSUtil::GetCallStack();
    if (!stack.empty())
    {
        report += "  callstack:\n" + stack;
        if (stack.back() != '\n')
            report += "\n";
    }
    if (message != nullptr && message[0] != '\0')
        report += std::string("  msg: \"") + message + "\"\n";

    const int32_t pid = OSUtil::GetCurrentPid();
    report += "  process: " + OSUtil::GetProcessName(pid) + " (" + UInt32ToHexString(static_cast<uint32_t>(pid)) + ")\n";
    const std::string blockName =
        CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetName() : std::string("-unknown-");
    report += "  block:   " + blockName + " (" +
              UInt32ToHexString(static_cast<uint32_t>(OSUtil::GetCurrentBlock())) + ")\n";
    return report + RULE + "\n";
}
}  // namespace

void StaticCoreBase::WriteAssertionBufferPC(const char* file, int line, const char* kind, const char* message)
{
    if (file == nullptr || kind == nullptr)
        return;
    // Only the first report of the run writes; of two threads reporting at once exactly one does.
    if (!staticCoreBaseState().assertionFileFree.exchange(false))
        return;
    const std::string path = FileSystem::writeReportFile(ASSERTION_FILE, AssertionReport(file, line, kind, message));
    if (path.empty())
        return;
    // No text editor to open the report in on this host: the report's place goes to standard error.
    std::fprintf(stderr, "%s occured: report written to %s\n", kind, path.c_str());
}

int StaticCoreBase::AssertionHandler(const char* file, int line)
{
    WriteAssertionBufferPC(file, line, "ASSERTION", nullptr);
    return defaultAssertionHandler(file, line);
}

int StaticCoreBase::PanicHandler(const char* file, int line, const char* text)
{
    WriteAssertionBufferPC(file, line, "PANIC", text);
    return defaultPanicHandler(file, line, text);
}

int StaticCoreBase::ReportingAssertionHandler(const char* file, int line)
{
    StaticCoreBaseState& state = staticCoreBaseState();
    uint32_t sequence = 0;
    const uint32_t now = static_cast<uint32_t>(OSUtil::GetTime(&sequence));
    // One report in 10 s; of two threads at the same moment only the one that moves the time reports.
    uint32_t last = state.lastReportedAssertion.load();
    do
    {
        if (now - last <= REPORT_INTERVAL_SECONDS)
            return 1;
    } while (!state.lastReportedAssertion.compare_exchange_weak(last, now));

    char text[1200];
    std::snprintf(text, sizeof text, "%lu.%03lu(%03lu) %s  line %d, pid 0x%lX\n", static_cast<unsigned long>(now),
                  static_cast<unsigned long>(sequence), 0UL, file != nullptr ? file : "", line,
                  static_cast<unsigned long>(static_cast<uint32_t>(OSUtil::GetCurrentPid())));
    const int32_t miscPid = state.miscPid;
    if (miscPid != -1)
        OSUtil::Send(new GPInfoSignal(0, 0, text), miscPid);
    return 1;
}

void StaticCoreBase::NewHandler()
{
    PANIC("NewHandler: out-of-memory");
    // A panic handler that returns lets the program go on: the allocation then fails as it would
    // without a handler, instead of asking for the memory again and again.
    throw std::bad_alloc();
}

#pragma once

#include "HostCommandLine.h"
#include "InstanceLock.h"

#include <memory>
#include <string>

// The start of the host program before its dialog: the command line stored for the firmware's option
// parser, one instance per program path (unless "/ROOTDIR" is given) and the socket layer. Used on the
// main thread before the dialog starts.
class HostApp
{
public:
    // Longest program path the lock name is made of.
    static constexpr size_t MAX_PATH_LENGTH = 520;
    // Result of InitInstance when the dialog is to be shown.
    static constexpr int SHOW_DIALOG = -1;

    // SHOW_DIALOG, or the program's exit code: 0 when another instance of the program runs (silently),
    // 1 when the socket layer cannot start (Failure() tells).
    int InitInstance(int argc, const char* const* argv);

    const HostCommandLine& CommandLine() const { return *commandLine; }
    // The message of a failed start; empty otherwise.
    const std::string& Failure() const { return failure; }
    // Notes on the start that did not stop it (the lock could not be taken).
    const std::string& Notice() const { return notice; }

private:
    InstanceLock lock;
    std::unique_ptr<HostCommandLine> commandLine;
    std::string failure;
    std::string notice;
};

#pragma once

#include <string>
#include <vector>

#include "CoreManagement.h"

class StringTokenizer;

// The program's one core management and the firmware start and stop of the host program, with the
// hosted slaves named on the command line ("/SLAVE type:serial", repeatable) and the debug-shell
// commands that start and stop such slaves at run time.

// The program's core management with the core managers of this library. Used on the thread that starts
// and stops the firmware.
class HostCoreManagement : public CoreManagement
{
public:
    HostCoreManagement();
};

// The one instance, made on the first call and destroyed at program exit.
CoreManagement& GetCoreManagement();

// Starts the firmware (returns when it runs), then each slave of the stored command line, 100 ms apart.
void HostStartFirmware();
// Stops the firmware.
void HostStopFirmware();

// The slave ids of a command line: the line in upper case, split into words at blanks and commas; the
// word after every "/SLAVE" that is not the last word.
std::vector<std::string> SlaveIdsOfCommandLine(const std::string& commandLine);

// The debug-shell commands CoreManagementStartSlave("typ:ser") and CoreManagementStopSlave("typ:ser").
int CoreManagementStartSlave(StringTokenizer& arguments);
int CoreManagementStopSlave(StringTokenizer& arguments);

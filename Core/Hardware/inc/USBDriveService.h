#pragma once

// The module's USB drive (drive 1) for the instrument commands and the debug shell. The commands, which
// the parser runs itself: "ACT:USB?" answers the drive's state (0 not mounted, 1 mounted, 2 busy) and
// "USB:FRMT" empties the drive. The shell function "SimUSBMount(0|1)" mounts (1) or unmounts (any other
// number) the simulated stick: it starts or stops the USB trace output and raises trigger 336 or 337 to
// event group 1, which it allows the calling block to reach; without a number it fails and raises nothing.
namespace USBDriveService
{
constexpr int TOKEN_STATE = 15200;
constexpr int TOKEN_FORMAT = 15201;

// Registers the two commands with the parser of the calling block; false when no parser takes them.
bool registerCommands();
}  // namespace USBDriveService

#pragma once

#include <string>

// Where the bus pipe of a pipe name lives: the folder $XDG_RUNTIME_DIR (/tmp when that is unset or
// empty) and the file name "velto-" followed by the name's last component (after the last "\") in
// lower case, since pipe names ignore case. "\\.\pipe\VirtualCanPipe" gives ".../velto-virtualcanpipe".
// The firmware and the hub both use it. Any thread may call it.
std::string PipePath(const std::string& pipeName);

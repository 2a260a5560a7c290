#pragma once

// Registers the debug shell's built-in words (trace output on and off, trace configuration, process
// list, the trace-server words, sleep, block shells, version and help) with the command shell.
void RegisterShellWords();

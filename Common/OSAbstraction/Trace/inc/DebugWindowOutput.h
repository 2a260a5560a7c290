#pragma once

// The debugger-window output of the trace lines and the console: on this host the process's standard
// error. The text (up to its first zero byte) is written in pieces of at most 1000 characters, each
// piece in one write, so that pieces of concurrent writers never mix.
void MsVSPrintToOutput(const char* text);

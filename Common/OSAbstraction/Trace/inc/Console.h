#pragma once

// The firmware's console: text to the debugger's output window (DebugWindowOutput).

// Formats like printf; the result is cut at the format's length + 999 characters.
void consolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void consolePrint(const char* text);

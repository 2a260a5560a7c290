#pragma once

class StringTokenizer;

// The debug-shell commands of the process layer, registered as trace functions before main; they answer
// in forced trace lines. Each takes its argument text as a StringTokenizer and answers 0, or 1 when an
// argument cannot be read.
int OS_GetNameFromPID(StringTokenizer& arguments);
int OS_GetPIDFromName(StringTokenizer& arguments);
int OS_IsDebuggerConnected(StringTokenizer& arguments);
int OS_ProcessTable(StringTokenizer& arguments);

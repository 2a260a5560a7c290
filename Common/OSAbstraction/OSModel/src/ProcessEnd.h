#pragma once

// Thrown by ProcessWait::EndProcess at a safe point of a killed process and caught only at the root of
// the process's thread, so that the thread unwinds and removes its record. It is no error and never
// leaves the thread.
struct ProcessEnd
{
};

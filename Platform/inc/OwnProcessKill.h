#pragma once

// Ends the own process at once, the way an outside task kill would: no exit handlers, no flushing, no
// destructors; every thread stops where it is. Any thread may call it.
class OwnProcessKill
{
public:
    [[noreturn]] static void Kill();
};

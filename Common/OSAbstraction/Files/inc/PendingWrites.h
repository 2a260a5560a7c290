#pragma once

#include <cstdint>

// The file writes that have been accepted but have not finished yet: a registry update on its way to
// the registry process, a file being written. The end of the program waits for them, so that nothing
// accepted is lost by it. Callable from any thread.
class PendingWrites
{
public:
    // One more write pending; each Begin is matched by one End.
    static void Begin();
    static void End();
    static int Count();
    // Waits at most timeoutMs until no write is pending; true when none is.
    static bool WaitUntilNone(uint32_t timeoutMs);

    // One pending write for as long as the object that holds it lives: a job on its way to the
    // process that carries it out. A copy is one more.
    class Hold
    {
    public:
        Hold() { Begin(); }
        Hold(const Hold&) : Hold() {}
        Hold& operator=(const Hold&) { return *this; }
        ~Hold() { End(); }
    };
};

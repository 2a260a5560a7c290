#pragma once

// Ends the program at once. Any thread may call it.
class ProgramExit
{
public:
    // Flushes standard output and standard error and ends the process with the status; the host keeps
    // only its low 8 bits. Runs no destructors of static objects, which other threads may still be
    // using. Never waits on standard input (a reader may hold its lock for good), and waits at most
    // FLUSH_WAIT_MS for a stream that another thread is writing; that stream's buffered rest is then lost.
    [[noreturn]] static void Exit(unsigned int status);

    static constexpr int FLUSH_WAIT_MS = 500;
};

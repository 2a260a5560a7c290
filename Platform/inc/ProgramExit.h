#pragma once

// Ends the program at once. Any thread may call it.
class ProgramExit
{
public:
    // Flushes the standard streams and ends the process with the status; the host keeps only its
    // low 8 bits. Runs no destructors of static objects, which other threads may still be using.
    [[noreturn]] static void Exit(unsigned int status);
};

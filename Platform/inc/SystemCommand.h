#pragma once

// Runs a command line as a new host process: the line is split at blanks and tabs into the program
// (looked up on the search path) and its arguments, without a shell. Any thread may call it.
class SystemCommand
{
public:
    enum Outcome
    {
        NOT_STARTED, // empty line, or the program could not be started
        ENDED,       // the process ended within the wait
        STILL_RUNNING // the wait passed; the process runs on and is reaped when it ends
    };

    // Starts the command line and waits at most waitMs milliseconds for its end.
    static Outcome Run(const char* commandLine, unsigned waitMs);
};

#pragma once

// The bodies of the threads of the OS model's processes. Each takes a heap-allocated
// std::shared_ptr<ProcessRecord> as its argument and frees it.
class ProcessThread
{
public:
    // An object process: start gate, pending hunts, onThreadStart, run, onThreadEnd.
    static void RunObject(void* record);
    // An interrupt process: calls the entry function for each signal, fast count and period.
    static void RunInterrupt(void* record);
};

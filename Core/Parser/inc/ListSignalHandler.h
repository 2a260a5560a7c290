#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DeInitSignal;
class InitSignal;
class ListDeclaration;
class ListSignal;
class StringTokenizer;

// Turns the text of one list request into the jobs of a ListSignal, moves the signal from producer to
// producer, and keeps the keywords that producers declared. Built-in keywords go to fixed, named
// producers; any other keyword to the producer that declared it.
//
// Threads: used only by the thread of the process that owns it.
class ListSignalHandler
{
public:
    ListSignalHandler();
    virtual ~ListSignalHandler();
    ListSignalHandler(const ListSignalHandler&) = delete;
    ListSignalHandler& operator=(const ListSignalHandler&) = delete;

    // Looks the built-in producers up (phases 1 and 2); the owner calls it with every INIT signal.
    virtual void initHandler(InitSignal* signal);
    // Forgets the built-in producers in phase 6; the owner calls it with every DEINIT signal.
    virtual void deinitHandler(DeInitSignal* signal);

    // Appends the jobs that text asks for; unknown and unavailable keywords add none.
    void addJobs(ListSignal& signal, const std::string& text);
    // Ends the answer of the job just done and sends the signal to the next producer (true); false when
    // no job is left and the signal stays with the caller.
    bool sendToNextJob(ListSignal* signal);
    // Takes the declaration; a keyword that equals or overlaps a declared one panics and is dropped.
    void RegisterListing(ListDeclaration* declaration);

private:
    // The built-in producers.
    enum Producer
    {
        PARAMETER_HANDLER,
        COSY,
        RAW_DATA_MANAGER,
        METHOD_DATA_HANDLER,
        TT_LI_CU,
        BIN_SOLVENT_SELECT,
        QUART_TILDE_SELECT,
        REMOTE_ANALOG_OUT_CLIENT,
        SORBEL_METH,
        RESULT_PROCESS,
        PRODUCER_COUNT
    };

    // Adds the jobs of a built-in keyword at token index (consuming further tokens); false when the
    // keyword is none of them or its producer is not available.
    bool addBuiltInJob(ListSignal& signal, const std::string& keyword, StringTokenizer& tokens, unsigned& index);
    // Adds the job of the first declaration that serves the request keyword built from token index on.
    void addDeclaredJob(ListSignal& signal, StringTokenizer& tokens, unsigned& index);
    void addJob(ListSignal& signal, Producer producer, int32_t listingId, const std::string& arguments,
                const std::string& traceText);

    int32_t producers[PRODUCER_COUNT] = {};
    std::vector<ListDeclaration*> declarations;
};

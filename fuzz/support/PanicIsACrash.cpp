// Linked into every fuzz target: a panic ends the firmware, so an input that reaches one is a finding.
// The default handler ends the process with an exit status that the fuzzer does not take for a crash;
// this one names the panic and aborts, so that the fuzzer keeps the input.
#include "Assertion.h"

#include <cstdio>
#include <cstdlib>

namespace
{
int abortOnPanic(const char* file, int line, const char* text)
{
    std::fprintf(stderr, "panic at %s:%d: %s\n", file != nullptr ? file : "?", line, text != nullptr ? text : "");
    std::abort();
}

const bool installed = (setPanicHandler(abortOnPanic), true);
}  // namespace

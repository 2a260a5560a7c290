#pragma once

#include <cstdint>

// The sequencer lists of a sample's run that the sampler writes at start-up: the main list -2 with its
// clean-up, blank and standard runs, begin and end of a run, missing vial, finish of an injection, the
// default injection program -4 and the placeholder -6 that the injection program is bound to. Each line
// goes to the process parserPid as an instruction of its own, in the order of the lists.
namespace SamplerLists
{
void write(int32_t parserPid);
}  // namespace SamplerLists

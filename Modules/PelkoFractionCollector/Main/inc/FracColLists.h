#pragma once

#include <cstdint>

// The sequencer lists of the fraction-collector core that its main writes at start-up: the main list -2
// of a run, the run list -1 and the lists -9, -10 and -11 that call the fraction collection's prepare,
// post-run and end-of-run lists. Each line goes as written to the process parserPid as an instruction of
// its own that wants no answer, in the order of the lists.
namespace FracColLists
{
void write(int32_t parserPid);
}  // namespace FracColLists

/*
 * Defines the signals that carry work as data: lines for a file with their limits, counters to
 * write to a file, or a task number with a buffer name.
 */
#include "DiagFlashCounterSignal.h"
#include "DiagFlashSignal.h"
#include "DiagTaskSignal.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(DiagFlashSignal, SigBase, SignalType::KIND_SIGNAL, "DiagFlashSignal")
TYPED_OBJECT_DEFINE(DiagFlashCounterSignal, SigBase, SignalType::KIND_SIGNAL, "DiagFlashCounterSignal")
TYPED_OBJECT_DEFINE(DiagTaskSignal, SigBase, SignalType::KIND_SIGNAL, "DiagTaskSignal")

DiagFlashSignal::DiagFlashSignal(const std::string& path, const std::string& text, int32_t lines, int32_t maxLines)
    : path(path), text(text), lines(lines), maxLines(maxLines)
{
}

DiagFlashSignal::~DiagFlashSignal() = default;

// The counters come by value and are moved in, so a collection built for the call is not copied
// again.
DiagFlashCounterSignal::DiagFlashCounterSignal(const std::string& path, Counters counters)
    : path(path), counters(std::move(counters))
{
}

DiagFlashCounterSignal::~DiagFlashCounterSignal() = default;

DiagTaskSignal::DiagTaskSignal(int32_t task, const std::string& bufferName) : task(task), bufferName(bufferName) {}

DiagTaskSignal::~DiagTaskSignal() = default;

/*
 * Registers the run-time types of the unit's open, close and info signals, which share one base,
 * and of the file signal, whose key tells which dumps go to the same file.
 */
#include "DiCuControllerSignals.h"
#include "DiagConfigSignal.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(DiCuControllerSignal, SigBase, SignalType::KIND_SIGNAL, "DiCuControllerSignal")
TYPED_OBJECT_DEFINE(DiCuOpenSignal, DiCuControllerSignal, SignalType::KIND_SIGNAL, "DiCuOpenSignal")
TYPED_OBJECT_DEFINE(DiCuCloseSignal, DiCuControllerSignal, SignalType::KIND_SIGNAL, "DiCuCloseSignal")
TYPED_OBJECT_DEFINE(DiCuInfoSignal, DiCuControllerSignal, SignalType::KIND_SIGNAL, "DiCuInfoSignal")
TYPED_OBJECT_DEFINE(DiagConfigSignal, SigBase, SignalType::KIND_SIGNAL, "DiagConfigSignal")

DiCuControllerSignal::~DiCuControllerSignal() = default;

DiagConfigSignal::DiagConfigSignal(int32_t drive, const std::string& fileName, int32_t shared)
    : drive(drive), fileName(fileName), shared(shared)
{
}

DiagConfigSignal::~DiagConfigSignal() = default;

// Drive 2 and "a.txt" give "2:a.txt" whatever shared holds.
std::string DiagConfigSignal::fileKey() const
{
    // A shared name and one in the core's directory count as one file: they may be.
    return std::to_string(drive) + ":" + fileName;
}

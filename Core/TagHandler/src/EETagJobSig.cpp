#include "EETagJobSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(EETagJobSig, SigBase, SignalType::KIND_SIGNAL, "EETagJobSig")

EETagJobSig::EETagJobSig(int32_t block, const std::string& tagName) : block(block), tagName(tagName) {}

EETagJobSig::~EETagJobSig() = default;

const char* EETagJobSig::JobName(int32_t job)
{
    static const char* const names[] = {"WRITE", "READ", "DEACT", "ACT"};
    return job >= 0 && job < INVALID_JOB ? names[job] : "INVALID_JOB";
}

#include "RFTagJobSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RFTagJobSig, SigBase, SignalType::KIND_SIGNAL, "RFTagJobSig")

RFTagJobSig::RFTagJobSig(int32_t block, const std::string& tagName) : block(block), tagName(tagName) {}

RFTagJobSig::~RFTagJobSig() = default;

const char* RFTagJobSig::JobName(int32_t job)
{
    static const char* const names[] = {"WRITE", "READ", "DEACT", "ACT", "WAIT", "POLL", "CONFIG"};
    return job >= 0 && job < NO_JOB ? names[job] : "INVALID_JOB";
}

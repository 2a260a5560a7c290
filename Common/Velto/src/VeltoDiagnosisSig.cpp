#include "VeltoDiagnosisSig.h"

#include "OSUtilReceive.h"
#include "SignalHandle.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(VeltoDiagnosisSig, SigBase, SignalType::KIND_SIGNAL, "VeltoDiagnosisSig")

namespace
{
constexpr int32_t ANSWER_TIMEOUT_MS = 2000;
}

VeltoDiagnosisSig::VeltoDiagnosisSig() : request(LIST), hasValue(false), value(0) {}

VeltoDiagnosisSig::VeltoDiagnosisSig(Request request, bool hasValue, uint32_t value)
    : request(request), hasValue(hasValue), value(value)
{
}

VeltoDiagnosisSig::~VeltoDiagnosisSig() = default;

bool VeltoDiagnosisSig::Ask(int32_t pid, Request request, bool hasValue, uint32_t value,
                            std::vector<std::string>& answer)
{
    SigBase* signal = new VeltoDiagnosisSig(request, hasValue, value);
    if (OSUtil::SendSynchronousSignal(signal, pid, nullptr, ANSWER_TIMEOUT_MS) != OSUtil::SYNC_RETURNED)
        return false;
    SignalHandle<> answered(signal);
    answer = static_cast<VeltoDiagnosisSig&>(*answered).GetLines();
    return true;
}

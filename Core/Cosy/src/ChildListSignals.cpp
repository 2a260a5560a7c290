/*
 * Signals that carry a request out and can bring something back: RunChildSignal returns to a
 * chosen pid or to its sender, and CheckExistAndStoppedSig takes the answer into its own fields.
 * The type macro ties each class to its base and to a factory.
 */
#include "ChildListSignals.h"

#include "SignalType.h"

#include <sstream>

namespace
{
// Factory handed to the type macro. It needs a default constructor, so each signal here has one
// beside the one that fills it.
template <class T>
TypedObject* make()
{
    return new T();
}
}  // namespace

TYPED_OBJECT_DEFINE(ChildFinalized, CosyEndSignal, SignalType::KIND_SIGNAL, "ChildFinalized", &make<ChildFinalized>)
TYPED_OBJECT_DEFINE(RunChildSignal, SigContainer, SignalType::KIND_SIGNAL, "RunChildSignal", &make<RunChildSignal>)
TYPED_OBJECT_DEFINE(CheckExistAndStoppedSig, SigBase, SignalType::KIND_SIGNAL, "CheckExistAndStoppedSig",
                    &make<CheckExistAndStoppedSig>)

ChildFinalized::ChildFinalized() = default;
ChildFinalized::ChildFinalized(const std::string& child) : child(child) {}
ChildFinalized::~ChildFinalized() = default;

RunChildSignal::RunChildSignal() = default;
RunChildSignal::RunChildSignal(const std::string& childSelector, const std::string& parentName,
                               int32_t analysisStamp, int32_t endSync)
    : childSelector(childSelector), parentName(parentName), analysisStamp(analysisStamp), endSync(endSync)
{
}
RunChildSignal::~RunChildSignal() = default;

void RunChildSignal::answer()
{
    // -1 means no pid was set for the reply, so the signal goes back where it came from.
    if (replyPid == -1)
        ReturnToSender();
    else
        Send(replyPid);
}

CheckExistAndStoppedSig::CheckExistAndStoppedSig() = default;
CheckExistAndStoppedSig::CheckExistAndStoppedSig(const std::string& selector) : selector(selector) {}
CheckExistAndStoppedSig::~CheckExistAndStoppedSig() = default;

// Fills the signal in place; the flags are stored as 0 or 1, the form in which text reads them.
void CheckExistAndStoppedSig::setAnswer(int32_t code, bool listExists, bool listRunning, int32_t listPid)
{
    result = code;
    exist = listExists ? 1 : 0;
    running = listRunning ? 1 : 0;
    pid = listPid;
}

std::string CheckExistAndStoppedSig::text() const
{
    std::ostringstream out;
    out << "CheckExistAndStopped : '" << selector << "', " << (exist != 0 ? "exist" : "unknown") << " and "
        << (running != 0 ? "runing" : "stopped") << ", list PID=0x" << std::hex << pid;
    return out.str();
}

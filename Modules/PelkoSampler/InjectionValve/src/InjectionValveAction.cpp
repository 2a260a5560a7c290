/*
 * Carries one valve job with its parameters from the command handler to the process that hosts the
 * valve. The constructor used decides which parameters are filled, and execute() looks up the
 * valve and sends the action to it. A kept query command is answered exactly once: whoever calls
 * takeQuery() takes over that duty, otherwise the destructor answers with a failure.
 */
#include "InjectionValveAction.h"

#include "Assertion.h"
#include "InjectionValve.h"
#include "InjectionValvePositions.h"
#include "ODFObject_InjectionValvePod.h"
#include "SignalType.h"
#include "TotabSignal.h"

#include <iterator>
#include <sstream>

TYPED_OBJECT_DEFINE(InjectionValveAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "InjectionValveAction",
                    &newTypedObject<InjectionValveAction>)

namespace
{
// Indexed by the job number, so the order must follow the Job enumeration: SET_POSGROUP is 7 and
// stands eighth. A new job needs its name at the matching place.
constexpr const char* jobNames[] = {"INIT",
                                    "MOVE_TO_LOGPOS",
                                    "MOVE_TO_LOGPOS_FORCED",
                                    "QUERY_POS",
                                    "MOVE_TO_POSIDX",
                                    "QUERY_POSIDX",
                                    "DEPRESS_WAIT",
                                    "SET_POSGROUP",
                                    "QUERY_POSGROUP",
                                    "SET_CHANGE_MODE",
                                    "QUERY_CHANGE_MODE",
                                    "SET_PODTYPE",
                                    "QUERY_PODTYPE",
                                    "MOVE_TO_ANGLE",
                                    "QUERY_ANGLE"};
}  // namespace

// The job stays -1, which jobName() reports as "unknown".
InjectionValveAction::InjectionValveAction() = default;

InjectionValveAction::InjectionValveAction(int32_t job, const std::string& nameKey) : job(job), nameKey(nameKey) {}

// The argument's type alone separates this constructor from the next: 90.0 goes to parF, whereas a
// plain 90 would go to parI and leave parF at 0.
InjectionValveAction::InjectionValveAction(int32_t job, double parF) : job(job), parF(parF) {}

InjectionValveAction::InjectionValveAction(int32_t job, int32_t parI) : job(job), parI(parI) {}

InjectionValveAction::InjectionValveAction(int32_t job, int32_t logPos, int32_t positionGroup)
    : job(job), logPos(logPos), positionGroup(positionGroup)
{
}

// This also replaces the acceptance that runJob() has already written into a pod selection
// command, should its job never finish.
InjectionValveAction::~InjectionValveAction()
{
    // A query that never came to its end is still answered, with the failure of the action.
    if (TotabSignal* command = takeQuery())
    {
        command->setReplyCode(OpSeqAction::RE_DEPENDENT_ACTION_FAILED);
        command->setAck(0);
        command->ReturnToSender();
    }
}

const char* InjectionValveAction::jobName(int32_t job)
{
    // Admits 0..14 only, so both the default -1 and 15 stay clear of the table.
    if (job < 0 || static_cast<size_t>(job) >= std::size(jobNames))
        return "unknown";
    return jobNames[job];
}

void InjectionValveAction::execute()
{
    OpSeqActionExecuted::execute();
    InjectionValve* valve = InjectionValve::instance();
    // The valve must have been constructed before an action is executed; there is no fallback
    // without it.
    if (valve == nullptr)
        PANIC("InjectionValveAction: no injection valve");
    sendToDevice(valve->getHostPid(), valve, valve->getName());
}

const char* InjectionValveAction::getResultText()
{
    constexpr int32_t RESULT_TIMEOUT = 5;
    switch (getReply())
    {
    case OpSeqAction::RA_DONE:
        return "RA_DONE";
    case RESULT_TIMEOUT:
        return "RE_TIMEOUT";
    default:
        return "OhhOhh";
    }
}

std::string InjectionValveAction::describe() { return std::string(jobName(job)) + " " + printParams(""); }

// The indent is ignored and the text stays on one line. A move to angle 90 starts
// "Job=MOVE_TO_ANGLE, logPos=UNDEF", since its logical position is still -1.
std::string InjectionValveAction::printParams(const std::string&)
{
    std::ostringstream text;
    text << "Job=" << jobName(job) << ", logPos=" << InjectionValvePositions::logicalPositionName(logPos)
         << ", positionGroup=" << ODFObject_InjectionValvePod::podGroupName(positionGroup) << ", parI=" << parI
         << ", parF=" << parF << ", nameKey=" << nameKey;
    return text.str();
}

TotabSignal* InjectionValveAction::takeQuery()
{
    TotabSignal* command = query;
    // Cleared so that the destructor finds nothing left to answer; the caller now has to return
    // the command.
    query = nullptr;
    return command;
}

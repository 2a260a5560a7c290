#include "ListCuProcess.h"

#include "DeInitSignal.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "ListCu.h"
#include "ListDeclarationSettingSignal.h"
#include "ListSignal.h"
#include "OSUtil.h"
#include "Parser.h"
#include "RegisterListing.h"
#include "SignalHandle.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <vector>

namespace
{
TraceScope totabScope("ListCUSigTotab");
TraceScope listScope("ListCUSigList");

constexpr uint32_t OCCUPY_QUERY = 0x1;
const SyntaxTableEntry LIST_ROW = {"LIST <inout:str>", ListCuProcess::TOKEN_LIST, "ListCuProcess", nullptr, OCCUPY_QUERY};
}  // namespace

ListCuProcess::ListCuProcess() : CuProcess({"ListCuProcess", "LI", 255, 512, 0, 0, 50, 10})
{
    ListCuBlockMap::insert(GetPid());
}

ListCuProcess::~ListCuProcess()
{
    // The handler and the units belong to the thread: it ends first.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    ListCuBlockMap::remove(GetPid());
}

void ListCuProcess::sigHandler(SigBase* signal)
{
    if (auto* list = signalCast<ListSignal>(signal))
        onListSignal(list);
    else if (auto* command = signalCast<TotabSignal>(signal))
        onTotab(command);
    else if (auto* event = signalCast<EventSignal>(signal))
        event->Send(methodDataPid);  // pid 0 frees it
    else if (auto* declaration = signalCast<ListDeclarationSettingSignal>(signal))
    {
        SignalHandle<ListDeclarationSettingSignal> held(declaration);
        handler.RegisterListing(held->takeDeclaration());
    }
    else
        handleSystemSignal(signal);
}

void ListCuProcess::DefaultInitHandler(InitSignal* signal)
{
    handler.initHandler(signal);
    if (signal->getPhase() == 1)
        methodDataPid = signal->lookupPid("MethodDataHandler");
    else if (signal->getPhase() == 2)
        Parser::registerSyntaxList(1, &LIST_ROW);
    CuProcess::DefaultInitHandler(signal);
}

void ListCuProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    handler.deinitHandler(signal);
    methodDataPid = 0;
    CuProcess::DefaultDeInitHandler(signal);
}

bool ListCuProcess::acceptBufferSizes(uint16_t outSize, uint16_t)
{
    return outSize >= MIN_OUT_SIZE;
}

CuBase* ListCuProcess::createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
{
    return new ListCu(controllerId, socketId, getTavokPid(), outSize, inSize, MAX_OUTSTANDING);
}

void ListCuProcess::deliverList(const ListSignal& signal, int32_t controllerId)
{
    std::vector<CuBase*> units;
    collectCusOfController(controllerId, units);
    for (CuBase* unit : units)
        static_cast<ListCu*>(unit)->sendList(signal);
}

void ListCuProcess::onTotab(TotabSignal* command)
{
    TRACE_STREAM(totabScope, 1, "LICU: recv TOTAB     " << command->getMnemonic() << "  (token=" << command->getToken()
                                                        << " ACK=" << command->getAck() << ")");
    if (command->getToken() == TOKEN_LIST)
    {
        std::vector<CuBase*> units;
        collectCusOfController(command->getCuId(), units);
        if (units.empty())
        {
            command->setAck(0);
            command->setReplyCode(REPLY_NOT_OPEN);
            command->setOutStr("LICU: ListCU not open");
        }
        else
        {
            SignalHandle<ListSignal> list(new ListSignal());
            list->setCuId(command->getCuId());
            handler.addJobs(*list, command->getStr(0, 0));
            list->setContext(nullptr, GetPid());
            const int32_t producer = list->nextJob();
            if (producer != 0)
            {
                command->setAck(1);
                command->setReplyCode(static_cast<int32_t>(list->jobCount()));
                list.release()->Send(producer);
            }
            else
            {
                command->setAck(0);
                command->setReplyCode(REPLY_NO_JOB);
                command->setOutStr("LICU: LIST \"<error in parameter>\"");
            }
        }
    }
    TRACE_STREAM(totabScope, 1, "LICU: send back LIST answer");
    command->ReturnToSender();
}

void ListCuProcess::onListSignal(ListSignal* signal)
{
    TRACE_STREAM(listScope, 1, "LICU: recv ListSignal ");
    // Producers hand every job back to the list unit; a request of another process (a save of the
    // method data) goes on to it, which moves it to its next job.
    if (signal->getRequester() != GetPid())
    {
        signal->returnToRequester();
        return;
    }
    if (handler.sendToNextJob(signal))
        return;
    SignalHandle<ListSignal> finished(signal);
    TRACE_STREAM(listScope, 1, "LICU: ---- ListSignal. All jobs finished. send to Tavok");
    finished->stampTime();
    deliverList(*finished, finished->getCuId());
}

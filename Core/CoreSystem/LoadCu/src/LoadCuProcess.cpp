#include "LoadCuProcess.h"

#include "Assertion.h"
#include "CanSlaveUpdater.h"
#include "DynamicCoreParts.h"
#include "FwUpdateHandle.h"
#include "FwUpdateResetSig.h"
#include "FwUpdateSuperuserSig.h"
#include "InitSignal.h"
#include "LoadCu.h"
#include "LoadCuTrace.h"
#include "OSUtil.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "VeltoBibop.h"

#include <iterator>
#include <string>

namespace
{
TraceScope& scope = loadCuTraceScope();

enum Token : int32_t
{
    TOKEN_RESET = 11000,
    TOKEN_BOOT_TRANSFER = 11001,
    TOKEN_BOARD_ID = 11002,
    TOKEN_REVISION = 11003,
    TOKEN_SUPERUSER = 11004,
};

constexpr const char* OWNER = "LoadCuProcess";
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t BOOT = 0x200;
constexpr uint32_t NON_OFFICIALS = 0x400;

const SyntaxTableEntry commands[] = {
    {"LOAD:RSET", TOKEN_RESET, OWNER, nullptr, BOOT},
    {"LOAD:BXFR", TOKEN_BOOT_TRANSFER, OWNER, nullptr, BOOT},
    {"LOAD:BBID? <out:str>", TOKEN_BOARD_ID, OWNER, nullptr, QUERY},
    {"LOAD:BREV? <out:str>", TOKEN_REVISION, OWNER, nullptr, QUERY},
    {"LOAD:~SUPER <inout:int>", TOKEN_SUPERUSER, OWNER, nullptr, NON_OFFICIALS},
};

class LoadUnitMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup& setup) override
    {
        return new LoadCuProcess(setup.coreType == 3 || setup.coreType == 4);
    }
};

LoadUnitMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("LoadCuProcess", maker);
}  // namespace

TraceScope& loadCuTraceScope()
{
    static TraceScope scope("LoadCuTrace");
    return scope;
}

LoadCuProcess::LoadCuProcess(bool local)
    : CuProcess({"LoadCuProcess", "LD", 0, 0, 10, 1024, 1, 1}), local(local)
{
    int32_t reportPid = 0;
    if (!OSUtil::Hunt("DynamicMiscBase", 0, &reportPid, nullptr))
    {
        PANIC("LoadCuProcess: hunting DynamicMiscBase failed");
        return;
    }
    if (local)
    {
        updateHandle = std::make_unique<FwUpdateHandle>(reportPid);
        updateHandle->start();
        updaterPid = updateHandle->getPid();
        bibop = VeltoBibop::getInstance();
    }
    else
    {
        slaveUpdater = std::make_unique<CanSlaveUpdater>(reportPid);
        slaveUpdater->Start();
        updaterPid = slaveUpdater->GetPid();
    }
}

LoadCuProcess::~LoadCuProcess()
{
    // The connections belong to the thread: it ends first, then the updater.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    updateHandle.reset();
    slaveUpdater.reset();
}

void LoadCuProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2)
        Parser::registerSyntaxList(static_cast<uint32_t>(std::size(commands)), commands);
    CuProcess::DefaultInitHandler(signal);
}

CuBase* LoadCuProcess::createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
{
    return new LoadCu(controllerId, socketId, getTavokPid(), outSize, inSize, updaterPid);
}

void LoadCuProcess::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else
        handleSystemSignal(signal);
}

void LoadCuProcess::handleCommand(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case TOKEN_RESET:
        LOADCU_TRACE("LOAD:RSET");
        OSUtil::Send(new FwUpdateResetSig(), updaterPid);
        signal->setAck(1);
        break;
    case TOKEN_BOOT_TRANSFER:
        runOnDevice(signal, local ? bootTransfer() : -1);
        break;
    case TOKEN_BOARD_ID:
    case TOKEN_REVISION:
    {
        std::string text;
        const int status = !local                              ? -1
                           : signal->getToken() == TOKEN_BOARD_ID ? bibop->readIdentity(text)
                                                                  : bibop->readRevision(text);
        runOnDevice(signal, status);
        if (status == 0)
            signal->setStr(text.c_str(), 0, 0);
        break;
    }
    case TOKEN_SUPERUSER:
        LOADCU_TRACE("LOAD:~SUPER");
        OSUtil::Send(new FwUpdateSuperuserSig(signal->getInt(0, 0)), updaterPid);
        signal->setAck(1);
        break;
    default:
        LOADCU_TRACE("unknown command");
        signal->setAck(0);
        break;
    }
    signal->ReturnToSender();
}

void LoadCuProcess::runOnDevice(TotabSignal* signal, int status)
{
    if (!local)
    {
        signal->setReplyCode(REPLY_NOT_ON_THIS_CORE);
        signal->setAck(0);
    }
    else if (status != 0)
    {
        signal->setReplyCode(REPLY_BUS_FAILED);
        signal->setAck(0);
    }
    else
        signal->setAck(1);
}

int LoadCuProcess::bootTransfer()
{
    const uint8_t request[1] = {0};
    uint8_t answer[VeltoBibop::MESSAGE_BYTES];
    uint32_t answerLength = 0;
    return bibop->transferMessage(BOOT_TRANSFER_COMMAND, request, 1, answer, &answerLength) ? 0 : 5;
}

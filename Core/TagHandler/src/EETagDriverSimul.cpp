#include "EETagDriverSimul.h"

#include "CanSlaveAppSig.h"
#include "EETagFile.h"
#include "EETagInitDataTable.h"
#include "EETagJobSig.h"
#include "EETagMessage.h"
#include "EETagTypes.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace
{
constexpr int32_t RESULT_HARDWARE = 618;
constexpr uint8_t COMMAND_WRITE = 0;
constexpr uint8_t COMMAND_READ = 1;
constexpr uint8_t COMMAND_DEACT = 2;
constexpr uint8_t COMMAND_ACT = 3;

bool PlainName(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '_' || c == '-';
    });
}

// The file operation of a checked request; its data area is read into or written from.
bool Perform(uint8_t command, EETagMessage& message, size_t count)
{
    const EETagFile file(static_cast<int32_t>(message.block), message.name);
    switch (command)
    {
    case COMMAND_WRITE:
        return count >= EETagMessage::LONG_LENGTH && file.Write(message.address, message.data.data(), message.length);
    case COMMAND_READ:
        return file.Read(message.address, message.data.data(), message.length);
    case COMMAND_DEACT:
        return true;
    case COMMAND_ACT:
    {
        if (count < EETagMessage::LONG_LENGTH)
            return file.Activate(message.type, nullptr, 0);
        const uint8_t* contents = nullptr;
        int32_t size = 0;
        if (!EETagInitDataTable::Find(message.InitDataReference(), contents, size))
            return false;
        return file.Activate(message.type, contents, std::min(size, static_cast<int32_t>(message.InitDataSize())));
    }
    default:
        return false;
    }
}
}  // namespace

EETagDriverSimul::EETagDriverSimul(const char* name) : EETagDriverBase(name) {}

EETagDriverSimul::~EETagDriverSimul() { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

void EETagDriverSimul::sigHandler(SigBase* signal)
{
    if (auto* request = signalCast<CanSlaveAppDataSig>(signal))
        serveSlaveMessage(request);
    else
        EETagDriverBase::sigHandler(signal);
}

void EETagDriverSimul::serveSlaveMessage(CanSlaveAppDataSig* received)
{
    SignalHandle<CanSlaveAppDataSig> request(received);
    std::vector<uint8_t> bytes(request->getDataLength());
    (void)request->copyData(bytes.data(), request->getDataLength());
    const uint8_t command = request->getCommand();
    EETagMessage message;
    const bool valid = EETagMessage::Decode(bytes.data(), bytes.size(), message) &&
                       EETagTypes::Valid(message.type) && message.length <= EETagMessage::DATA_BYTES &&
                       PlainName(message.name) && OSUtil::HasBlockInfo(static_cast<int32_t>(message.block));
    const bool succeeded = valid && Perform(command, message, bytes.size());
    const std::vector<uint8_t> reply =
        EETagMessage::Reply(bytes.data(), bytes.size(), succeeded ? EETagMessage::RESULT_SUCCESS : EETagMessage::RESULT_FAILURE,
                            command == COMMAND_READ ? message.data.data() : nullptr);
    auto* answer = new uint8_t[reply.size()];
    std::copy(reply.begin(), reply.end(), answer);
    OSUtil::Send(new CanSlaveAppDataSig(request->getGroup(), command, answer, static_cast<uint8_t>(reply.size())),
                 request->getSender());
}

void EETagDriverSimul::doAct()
{
    const EETagJobSig& job = *currentJob();
    const EETagFile file(job.getBlock(), job.getTagName());
    finishJob(file.Activate(job.getEepromType(), job.getData(), job.getLength()) ? 0 : RESULT_HARDWARE);
}

void EETagDriverSimul::doDeact() { finishJob(0); }

void EETagDriverSimul::doRead()
{
    const EETagJobSig& job = *currentJob();
    const EETagFile file(job.getBlock(), job.getTagName());
    finishJob(file.Read(job.getAddress(), job.getData(), job.getLength()) ? 0 : RESULT_HARDWARE);
}

void EETagDriverSimul::doWrite()
{
    const EETagJobSig& job = *currentJob();
    const EETagFile file(job.getBlock(), job.getTagName());
    finishJob(file.Write(job.getAddress(), job.getData(), job.getLength()) ? 0 : RESULT_HARDWARE);
}

/*
 * Carries out setting jobs on flash in a process of its own, with one file per key. sigHandler
 * picks out the job signals for carryOut, which deletes one file, deletes the folder's files or
 * writes a value; other signals go to the system handling. A failed create, commit or single
 * delete is traced, and carryOut sends no answer.
 */
#include "InstrSetWriter.h"

#include "Assertion.h"
#include "FileReplacement.h"
#include "FileSystem.h"
#include "InstrSetSig.h"
#include "OSUtil.h"
#include "SignalHandle.h"
#include "Trace.h"

namespace
{
TraceScope writerScope("InstrSetWriter");

constexpr uint8_t PRIORITY = 26;
constexpr uint32_t STACK_SIZE = 8000;
}  // namespace

InstrSetWriter::InstrSetWriter() : AppProcess("InstrSetWriter", PRIORITY, STACK_SIZE, 1) {}

// Waits without a time limit, so the process has ended before the object it runs on goes away.
InstrSetWriter::~InstrSetWriter()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

std::string InstrSetWriter::pathOf(const std::string& key)
{
    return std::string(FOLDER) + "/" + key;
}

void InstrSetWriter::sigHandler(SigBase* signal)
{
    if (auto* job = signalCast<InstrSetSig>(signal))
    {
        SignalHandle<InstrSetSig> held(job);
        carryOut(*held);
        return;
    }
    handleSystemSignal(signal);
}

void InstrSetWriter::carryOut(const InstrSetSig& job)
{
    switch (job.getJob())
    {
    case InstrSetSig::JOB_DELETE:
        if (!FileSystem::remove(FileSystem::FLASH, pathOf(job.getKey())))
            TRACE_STREAM(writerScope, 1, "ISET: cannot delete the file of '" << job.getKey() << "'");
        break;
    case InstrSetSig::JOB_DELETE_ALL:
        for (const std::string& name : FileSystem::listDirectory(FileSystem::FLASH, FOLDER, "*"))
            (void)FileSystem::remove(FileSystem::FLASH, pathOf(name));
        break;
    case InstrSetSig::JOB_WRITE:
    {
        // Made before each write, because the file is created inside this folder.
        FileSystem::mkdir(FileSystem::FLASH, FOLDER);
        FileReplacement file(FileSystem::FLASH, pathOf(job.getKey()), FileReplacement::PER_CORE, "wb");
        if (file.File() == nullptr)
        {
            TRACE_STREAM(writerScope, 1, "ISET: cannot create the file of '" << job.getKey() << "'");
            break;
        }
        // The stored text ends with a newline: value "x" becomes two bytes.
        const std::string text = job.getValue() + "\n";
        (void)std::fwrite(text.data(), 1, text.size(), file.File());
        if (!file.Commit())
            TRACE_STREAM(writerScope, 1, "ISET: cannot write the file of '" << job.getKey() << "'");
        break;
    }
    default:
        PANIC("InstrSetWriter::sigHandler(InstrSetSig* pSig) -> Unkown job type");
        break;
    }
}

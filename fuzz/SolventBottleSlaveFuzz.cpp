// Reads arbitrary bytes as what a slave's solvent bottle keeps of its counter in its non-volatile block
// (the first twelve bytes) and the counter's reports that follow (each twelve bytes: limit, total and
// value, little-endian words), as the bottle's process takes them from the diagnosis process after the
// core started: the first report restores the stored numbers, the later ones are judged against them.
// Nothing may crash, panic or read outside the bytes.
#include "CounterReplySignal.h"
#include "NVRAMHandler.h"
#include "OSUtilHunt.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "SolventBottleSlave.h"
#include "TotabSignal.h"
#include "support/FuzzRoot.h"
#include "support/NVRAMFuzzCore.h"
#include "support/Check.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
constexpr size_t RECORD_SIZE = 12;

int32_t Word(const uint8_t* bytes)
{
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("SolventBottleSlaveFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < SolventBottleSlave::BLOCK_SIZE || size > 4096)
        return 0;
    std::unique_ptr<SolventBottleSlave> bottle;
    // The bottle is made as the solvent cube's main makes it, before the core's phases; its process
    // allocates its block (the core's only one, handle 0) at INIT phase 2. The bottle has no rules for
    // the event controller, whose pid its process looks up all the same.
    NVRAMFuzzCore core(
        "SolventFuzz", 7,
        [&](InitSignal& init) {
            init.setPid("EventController", -1);
            bottle = std::make_unique<SolventBottleSlave>("BOTA", 602, 601, 603, 604, 23150, 1.0, 10000);
        },
        [&] { bottle.reset(); });
    core.Run([&] {
        Check(NVRAMHandler::instanceForCore()->write(0, data, SolventBottleSlave::BLOCK_SIZE));
        int32_t pid = -1;
        Check(OSUtil::Hunt("SolventProcess", 0, &pid, nullptr));
        for (size_t at = SolventBottleSlave::BLOCK_SIZE; at + RECORD_SIZE <= size; at += RECORD_SIZE)
            OSUtil::Send(new CounterReplySignal(Word(data + at), Word(data + at + 4), Word(data + at + 8),
                                                bottle->getKey()),
                         pid);
        // A command answered by the process: it has handled the reports sent before.
        SigBase* command = new TotabSignal(0);
        Check(OSUtil::SendSynchronousSignal(command, pid, nullptr, -1) == OSUtil::SYNC_RETURNED);
        command->free();
    });
    return 0;
}

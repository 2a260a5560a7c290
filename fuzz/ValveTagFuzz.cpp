// Reads arbitrary bytes as the fields of a rotary valve's tag as the tag handler answers the reads of the
// valve's tag handler when the tag is first read: each field a name (its index among the valve's fields,
// else a name the handler does not read), a type code, a length and that many bytes; a field the input
// does not give is not on the tag. Each input starts a core of its own with the handler of valve 0,
// through the INIT phases, hands it the tag's first read and stops it through the DEINIT phases. Nothing
// may crash, panic or read outside the bytes.
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "RFTagHandler.h"
#include "TagEventSig.h"
#include "TotabSignal.h"
#include "ValveTagHandler.h"
#include "support/FuzzRoot.h"
#include "support/NVRAMFuzzCore.h"
#include "support/TagHandlerStandIn.h"
#include "support/Check.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
const char* const FIELD_NAMES[] = {"VI", "PN", "RN", "SN", "DC", "MC", "PM", "MT", "EX", "BP", "XX"};
constexpr const char* RECEIVER = "FuzzValve";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("ValveTagFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The program's RF tag layer, kept to the end of the run: the valves' cores register their tags
    // with it (each tag's backup in its own core's memory); it announces them to no tag handler.
    static const NVRAMFuzzCore* rfTags = new NVRAMFuzzCore("RFTagsFuzz", 7, [](InitSignal& init) {
        init.setPid("TagHandler", -1);
        RFTagHandler::Create()->Start();
    });
    (void)rfTags;
    if (size > 4096)
        return 0;
    std::unique_ptr<TagHandlerStandIn> tags;
    std::unique_ptr<ValveTagHandler> handler;
    // The stand-in plays the tag handler, the valve process and the event controller.
    NVRAMFuzzCore core(
        "ValveTagFuzz", 7,
        [&](InitSignal& init) {
            tags = std::make_unique<TagHandlerStandIn>(OSUtil::GetCurrentBlock());
            tags->setFields(data, size, FIELD_NAMES, std::size(FIELD_NAMES));
            for (const char* name : {"TagHandler", RECEIVER, "EventController"})
                init.setPid(name, tags->pid);
            handler = std::make_unique<ValveTagHandler>(RECEIVER, 0);
            const std::vector<uint8_t>& image = ValveTagHandler::defaultTagImage();
            handler->setAntennaParameters(0, 1, 50, 1, image.data(), static_cast<uint8_t>(image.size()));
            handler->setEventControllerParameters(0x5a20, 0x5a21, 0x5a22, 0x5a23, 0);
            handler->Start();
        },
        [&] {
            (void)OSUtil::KillProcess(handler->GetPid(), OSUtil::WAIT_INFINITE);
            handler.reset();
            tags.reset();
        });
    core.Run([&] {
        // The tag of valve 0 is "Valve".
        auto* read = new TagEventSig("Valve");
        read->setEvent(TagEventSig::EVENT_READ);
        OSUtil::Send(read, handler->GetPid());
        // A command answered by the handler: it has handled the tag event sent before.
        SigBase* command = new TotabSignal(0);
        Check(OSUtil::SendSynchronousSignal(command, handler->GetPid(), nullptr, -1) == OSUtil::SYNC_RETURNED);
        command->free();
    });
    return 0;
}

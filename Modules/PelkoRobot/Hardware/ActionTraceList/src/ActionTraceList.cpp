#include "ActionTraceList.h"

#include "EventController.h"
#include "OpSeqActionGeneric.h"
#include "OpSeqDeviceGeneric.h"
#include "SigConsumer.h"
#include "SignalType.h"

namespace
{
const std::string STARS(80, '*');
}  // namespace

void ActionTraceList::append(const ActionTraceEntry& entry)
{
    ActionTraceEntry added = entry;
    added.typeId = owner->getType().getClassId();
    added.typeName = owner->getType().getName();
    // While a device executes the action, the action's consumer is that device.
    added.device = dynamic_cast<OpSeqDeviceGeneric*>(owner->getConsumer());
    added.deviceLabel = std::string(added.device != nullptr ? added.device->getName() : "") + "[" +
                        std::to_string(owner->getChannel()) + "]";
    const int32_t reply = owner->getReply();
    owner->setReply(entry.resultCode);
    added.resultText = owner->getResultText();
    owner->setReply(reply);
    added.errorFlag = 1;
    entryList.push_back(added);
    selected.push_back(false);
}

void ActionTraceList::appendAll(const ActionTraceList& other)
{
    for (const ActionTraceEntry& entry : other.entryList)
    {
        entryList.push_back(entry);
        selected.push_back(false);
    }
}

void ActionTraceList::selectAll()
{
    selected.assign(entryList.size(), true);
}

void ActionTraceList::emitSelected() const
{
    for (size_t index = 0; index < entryList.size(); ++index)
        if (selected[index] && entryList[index].eventNumber != 0)
            EventController::sendError(entryList[index].eventNumber, entryList[index].eventParameter);
}

int32_t ActionTraceList::firstResultOfDevice(const OpSeqDeviceGeneric* device) const
{
    for (const ActionTraceEntry& entry : entryList)
        if (device == nullptr || entry.device == device)
            return entry.resultCode;
    return 0;
}

std::string ActionTraceList::toText() const
{
    if (entryList.empty())
        return "";
    std::string text = STARS + "\nStatii:";
    for (const ActionTraceEntry& entry : entryList)
        text += "\n " + entry.toText();
    return text + "\n" + STARS;
}

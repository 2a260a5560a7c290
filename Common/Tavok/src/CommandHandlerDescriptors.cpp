#include "CommandHandler.h"

#include "CommandHandlerTrace.h"
#include "ControlCode.h"
#include "CuKindRecord.h"
#include "ModuleRecord.h"
#include "TavokSig.h"

namespace
{
const char* descriptionName(uint8_t code)
{
    switch (code)
    {
    case ControlCode::FIRST_MOD_DESC:
        return "FIRST_MOD_DESC";
    case ControlCode::NEXT_MOD_DESC:
        return "NEXT_MOD_DESC";
    case ControlCode::FIRST_SLAVE_DESC:
        return "FIRST_SLAVE_DESC";
    case ControlCode::NEXT_SLAVE_DESC:
        return "NEXT_SLAVE_DESC";
    case ControlCode::FIRST_CU_DESC:
        return "FIRST_CU_DESC";
    case ControlCode::NEXT_CU_DESC:
        return "NEXT_CU_DESC";
    default:
        return "SPECIFIC_CU_DESC";
    }
}

std::string identity(const std::string& type, const std::string& serial)
{
    return type + ":" + serial;
}

// Masters that are shown walk the module list; slaves, hidden ones included, walk the slave list.
bool isListed(const ModuleRecord& module, bool slaves)
{
    return slaves ? module.isSlave() : !module.isSlave() && !module.isHidden();
}

// The first module of the list from the index on; none when there is none.
const ModuleRecord* firstListed(const HandlerRegistry& registry, size_t from, bool slaves)
{
    for (size_t index = from; index < registry.moduleCount(); ++index)
    {
        if (isListed(*registry.moduleAt(index), slaves))
            return registry.moduleAt(index);
    }
    return nullptr;
}

// The index of the module; the module count when it is not known.
size_t indexOf(const HandlerRegistry& registry, const std::string& type, const std::string& serial)
{
    size_t index = 0;
    while (index < registry.moduleCount() && (registry.moduleAt(index)->getType() != type ||
                                              registry.moduleAt(index)->getSerial() != serial))
        ++index;
    return index;
}
} // namespace

void CommandHandler::descriptorError(uint16_t error, const char* name, const TavokSig* request, bool forwardForm,
                                     const std::string& text)
{
    messageBuffer.buildError(error, forwardForm);
    TRACE_STREAM(descriptorScope(), 1, "TavokCmdDsc, " << name << ", cid " << request->getCid() << text);
}

void CommandHandler::handleModuleDescription(uint8_t code, const TavokSig* request, bool forwardForm)
{
    const char* name = descriptionName(code);
    const bool slaves = code == ControlCode::FIRST_SLAVE_DESC || code == ControlCode::NEXT_SLAVE_DESC;
    const ModuleRecord* found = nullptr;
    if (code == ControlCode::FIRST_MOD_DESC)
    {
        found = registry.moduleAt(0);
    }
    else if (code == ControlCode::FIRST_SLAVE_DESC)
    {
        found = firstListed(registry, 1, true);
    }
    else
    {
        std::string type;
        std::string serial;
        if (!messageBuffer.readString(type) || !messageBuffer.readString(serial) || type.empty() || serial.empty())
        {
            descriptorError(ControlError::WRONG_FORMAT, name, request, forwardForm, ", wrong format");
            return;
        }
        const size_t index = indexOf(registry, type, serial);
        if (index == registry.moduleCount())
        {
            descriptorError(ControlError::UNKNOWN_MODULE, name, request, forwardForm,
                            ", unknown module, " + identity(type, serial));
            return;
        }
        found = firstListed(registry, index + 1, slaves);
    }
    if (found == nullptr)
    {
        descriptorError(ControlError::LAST_MODULE, name, request, forwardForm, ", last module");
        return;
    }
    messageBuffer.begin(static_cast<uint16_t>(1 + found->getType().size() + 1 + found->getSerial().size() + 1 +
                                              MessageBuffer::TRAILER_SIZE));
    messageBuffer.writeU8(code);
    messageBuffer.writeString(found->getType());
    messageBuffer.writeString(found->getSerial());
    TRACE_STREAM(descriptorScope(), 1,
                 "TavokCmdDsc, " << name << ", cid " << request->getCid() << ", "
                                 << identity(found->getType(), found->getSerial()));
}

void CommandHandler::handleCuDescription(uint8_t code, const TavokSig* request, bool forwardForm, bool& reply)
{
    const char* name = descriptionName(code);
    std::string type;
    std::string serial;
    std::string unitName;
    const bool named = code != ControlCode::FIRST_CU_DESC;
    if (!messageBuffer.readString(type) || !messageBuffer.readString(serial) ||
        (named && !messageBuffer.readString(unitName)) || type.empty() || serial.empty() || (named && unitName.empty()))
    {
        descriptorError(ControlError::WRONG_FORMAT, name, request, forwardForm, ", wrong format");
        return;
    }
    const std::string asked = identity(type, serial) + (named ? ":" + unitName : std::string());
    if (type != moduleType || serial != serialNumber)
    {
        // A request that another node sent on is not sent on again.
        const ModuleRecord* module = registry.findModule(type, serial);
        if (module != nullptr && !forwardForm)
            forwardRequest(*module, request, reply, descriptorScope(), name);
        else
            descriptorError(ControlError::UNKNOWN_MODULE, name, request, forwardForm, ", unknown module, " + asked);
        return;
    }
    const CuKindRecord* unit = nullptr;
    if (code == ControlCode::FIRST_CU_DESC)
    {
        unit = registry.firstCuKind();
        if (unit == nullptr)
        {
            descriptorError(ControlError::NO_CU, name, request, forwardForm, ", no cu registered");
            return;
        }
    }
    else
    {
        bool last = false;
        unit = code == ControlCode::NEXT_CU_DESC ? registry.nextCuKind(unitName, last) : registry.findCuKind(unitName);
        if (unit == nullptr)
        {
            if (last)
                descriptorError(ControlError::LAST_CU, name, request, forwardForm, ", last cu");
            else
                descriptorError(ControlError::UNKNOWN_CU, name, request, forwardForm, ", unknown cu, " + asked);
            return;
        }
    }
    messageBuffer.begin(static_cast<uint16_t>(1 + moduleType.size() + 1 + serialNumber.size() + 1 +
                                              unit->getName().size() + 1 + 6 + MessageBuffer::TRAILER_SIZE));
    messageBuffer.writeU8(code);
    messageBuffer.writeString(moduleType);
    messageBuffer.writeString(serialNumber);
    messageBuffer.writeString(unit->getName());
    messageBuffer.writeU8(unit->getOutCount());
    messageBuffer.writeU16(unit->getOutSize());
    messageBuffer.writeU8(unit->getInCount());
    messageBuffer.writeU16(unit->getInSize());
    TRACE_STREAM(descriptorScope(), 1,
                 "TavokCmdDsc, " << name << ", cid " << request->getCid() << ", "
                                 << identity(moduleType, serialNumber) << ":" << unit->getName()
                                 << ", num out-buffers " << unsigned{unit->getOutCount()} << ", out-buffer size "
                                 << unit->getOutSize() << ", num in-buffers " << unsigned{unit->getInCount()}
                                 << ", in-buffer size " << unit->getInSize());
}

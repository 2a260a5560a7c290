// The commands and parameters of the connector process.
#include "DQNProcess.h"

#include "DQNMode.h"
#include "DQNParameters.h"
#include "GPIOHandler.h"
#include "LibraryForm.h"
#include "TagAccess.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "VoltageOutput.h"

namespace
{
TraceScope& commandScope = DQNProcess::traceScope();

constexpr int32_t O = LIBRARY_FORM ? 37500 : 0;
constexpr int32_t MODE_QUERY = 16913 + O;
constexpr int32_t TAG_WRITE = 16914 + O;
constexpr int32_t CLASS_QUERY = 16915 + O;
constexpr int32_t TAG_READ = 16916 + O;
constexpr const char* TAG = "DQN";
constexpr uint8_t UNREADABLE_CLASS = 255;

// A field read that leaves the field's default in the answer: the tag holds no such field, or holds it in
// another type or size. Any other failure is the tag's own (not active, not read yet, in error, unknown).
bool FieldUnreadable(int32_t result)
{
    return result == TagAccess::RESULT_TYPE_MISMATCH || result == TagAccess::RESULT_NO_FIELD ||
           result == TagAccess::RESULT_SIZE_MISMATCH;
}
}  // namespace

void DQNProcess::handleCommand(TotabSignal* command)
{
    if (!ownCommand(command->getToken(), *command) && !voltage->handleTotabSignal(*command))
        (void)gpio->handleTotabSignal(command);
    if (command != nullptr)
        command->ReturnToSender();
}

bool DQNProcess::ownCommand(int32_t token, TotabSignal& command)
{
    switch (token)
    {
    case MODE_QUERY:
        (void)command.setStr(mode->currentName().c_str(), 0, 0);
        break;
    case TAG_WRITE:
    case TAG_READ:
        // What the tag refuses is answered with its result, as the tag handler's own commands answer it.
        if (const int32_t result = token == TAG_WRITE ? writeTag(command) : readTag(command);
            result != TagAccess::RESULT_OK)
        {
            command.setReplyCode(result);
            command.setAck(0);
            return true;
        }
        break;
    case CLASS_QUERY:
        (void)command.setInt(voltage->getClass(), 0, 0);
        break;
    case DQNParameters::CONFIGURATION:
    {
        const int32_t value = command.getInt(0, 0);
        TRACE_STREAM(commandScope, 1, "DQNProcess, DQN mode configuration: " << (value == 1 ? "QTN" : "GPIO"));
        mode->setConfiguration(static_cast<uint8_t>(value));
        applyMode();
        break;
    }
    case DQNParameters::REQUIRED_MODE:
    {
        const std::string name = command.getStr(0, 0);
        if (!name.empty() && !mode->isValidRequirement(name))
        {
            command.setReplyCode(REPLY_BAD_ARGUMENT);
            command.setAck(0);
            return true;
        }
        TRACE_STREAM(commandScope, 1, "DQNProcess, required mode for method: " << (name.empty() ? "none" : name));
        requiredMode = name;
        applyMode();
        break;
    }
    default:
        return false;
    }
    command.setAck(1);
    return true;
}

int32_t DQNProcess::writeTag(TotabSignal& command)
{
    // The first field the tag refuses ends the write. The tag is activated again on the next tick either
    // way: a tag that was not active yet is ready for the write a little later.
    int32_t result = TagAccess::SetFieldString(tagHandlerPid, TAG, "PN", command.getStr(1, 0));
    if (result == TagAccess::RESULT_OK)
        result = TagAccess::SetFieldString(tagHandlerPid, TAG, "SN", command.getStr(2, 0));
    if (result == TagAccess::RESULT_OK)
        result = TagAccess::SetFieldU8(tagHandlerPid, TAG, "CL", static_cast<uint8_t>(command.getInt(0, 0)));
    if (result == TagAccess::RESULT_OK && command.hasArg(3))
        result = TagAccess::SetFieldString(tagHandlerPid, TAG, "CF", command.getStr(3, 0));
    tickCount = 0;
    return result;
}

int32_t DQNProcess::readTag(TotabSignal& command)
{
    // A field the tag does not hold answers its default; a tag that cannot be read at all refuses the read.
    int32_t refusal = TagAccess::RESULT_OK;
    const auto read = [&refusal](int32_t result) {
        if (result != TagAccess::RESULT_OK && !FieldUnreadable(result) && refusal == TagAccess::RESULT_OK)
            refusal = result;
        return result == TagAccess::RESULT_OK;
    };
    uint8_t deviceClass = UNREADABLE_CLASS;
    if (!read(TagAccess::GetFieldU8(tagHandlerPid, TAG, "CL", deviceClass)))
        deviceClass = UNREADABLE_CLASS;
    (void)command.setInt(deviceClass, 0, 0);
    const char* const fields[] = {"PN", "SN", "CF"};
    for (uint32_t i = 0; i < 3; ++i)
    {
        std::string value;
        if (!read(TagAccess::GetFieldString(tagHandlerPid, TAG, fields[i], value)))
            value.clear();
        (void)command.setStr(value.c_str(), i + 1, 0);
    }
    return refusal;
}

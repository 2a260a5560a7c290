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
        writeTag(command);
        break;
    case CLASS_QUERY:
        (void)command.setInt(voltage->getClass(), 0, 0);
        break;
    case TAG_READ:
        readTag(command);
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

void DQNProcess::writeTag(TotabSignal& command)
{
    (void)TagAccess::SetFieldString(tagHandlerPid, TAG, "PN", command.getStr(1, 0));
    (void)TagAccess::SetFieldString(tagHandlerPid, TAG, "SN", command.getStr(2, 0));
    (void)TagAccess::SetFieldU8(tagHandlerPid, TAG, "CL", static_cast<uint8_t>(command.getInt(0, 0)));
    if (command.hasArg(3))
        (void)TagAccess::SetFieldString(tagHandlerPid, TAG, "CF", command.getStr(3, 0));
    tickCount = 0;
}

void DQNProcess::readTag(TotabSignal& command)
{
    uint8_t deviceClass = UNREADABLE_CLASS;
    if (TagAccess::GetFieldU8(tagHandlerPid, TAG, "CL", deviceClass) != TagAccess::RESULT_OK)
        deviceClass = UNREADABLE_CLASS;
    (void)command.setInt(deviceClass, 0, 0);
    const char* const fields[] = {"PN", "SN", "CF"};
    for (uint32_t i = 0; i < 3; ++i)
    {
        std::string value;
        if (TagAccess::GetFieldString(tagHandlerPid, TAG, fields[i], value) != TagAccess::RESULT_OK)
            value.clear();
        (void)command.setStr(value.c_str(), i + 1, 0);
    }
}

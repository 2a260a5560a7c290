#pragma once

#include <cstdint>
#include <string>

#include "CommandRegistrar.h"
#include "SigBase.h"

// Registers one command syntax with the Parser of the block (by owner process name or with a direct
// handler), or, in its deregistration form, removes every command of a process. Sent within one
// program only.
class RegistrationSignal : public SigBase
{
    TYPED_OBJECT(RegistrationSignal)

public:
    using Handler = CommandRegistrar::Handler;

    // Deregistration of every command of pid.
    explicit RegistrationSignal(int32_t pid);
    // Registration of a command executed by the named process.
    RegistrationSignal(const char* syntax, uint32_t occupyClassMask, const char* ownerProcessName, int32_t token);
    // Registration of a command executed by a handler inside the Parser.
    RegistrationSignal(const char* syntax, uint32_t occupyClassMask, int32_t token, Handler handler);
    ~RegistrationSignal() override;

    bool isDeregistration() const { return deregister; }
    bool isAnswerRequested() const { return answerRequested; }
    void setAnswerRequested(bool value) { answerRequested = value; }
    const std::string& getSyntax() const { return syntax; }
    uint32_t getOccupyClassMask() const { return occupyClassMask; }
    int32_t getToken() const { return token; }
    Handler getHandler() const { return handler; }
    const std::string& getOwnerProcessName() const { return ownerProcessName; }
    int32_t getOwnerPid() const { return ownerPid; }
    void setOwnerPid(int32_t pid) { ownerPid = pid; }

private:
    bool deregister = false;
    bool answerRequested = false;
    std::string syntax;
    uint32_t occupyClassMask = 0;
    int32_t token = 0;
    Handler handler = nullptr;
    std::string ownerProcessName;
    int32_t ownerPid = 0;
};

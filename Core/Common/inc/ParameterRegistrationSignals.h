#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

struct ParameterDescription;
class TotabSignal;

// A parameter for the parameter handler of the sender's block: its description, its owner process,
// the process that answers its actual value (or none), whether the owner verifies new values by a
// VerifySig, and the NV storage class of its value (3: the handler derives it from the category).
// Exchanged within one program only.
class RegisterParameterSignal : public SigBase
{
    TYPED_OBJECT(RegisterParameterSignal)

public:
    static constexpr int32_t STORAGE_BY_CATEGORY = 3;

    RegisterParameterSignal();
    RegisterParameterSignal(const ParameterDescription* description, const std::string& owner,
                            const char* actualHandler, bool explicitVerify, int32_t storage);
    ~RegisterParameterSignal() override;

    const ParameterDescription* getDescription() const { return description; }
    const std::string& getOwner() const { return owner; }
    const char* getActualHandler() const { return actualHandler; }
    bool isExplicitVerify() const { return explicitVerify != 0; }
    int32_t getStorage() const { return storage; }

private:
    const ParameterDescription* description = nullptr;
    std::string owner;
    const char* actualHandler = nullptr;
    uint8_t explicitVerify = 0;
    int32_t storage = STORAGE_BY_CATEGORY;
};

// The owner of the parameter with this set token gives it up.
class UnregisterParameterSignal : public SigBase
{
    TYPED_OBJECT(UnregisterParameterSignal)

public:
    UnregisterParameterSignal();
    UnregisterParameterSignal(int32_t setToken, const std::string& owner);
    ~UnregisterParameterSignal() override;

    int32_t getSetToken() const { return setToken; }
    const std::string& getOwner() const { return owner; }

private:
    int32_t setToken = 0;
    std::string owner;
};

// The owner's verdict on a new value: the examined instruction carries the owner's reply code (0 =
// accepted). In the nested form the examined instruction is the instruction argument of the outer
// command. The signal refers to both commands; they stay with the parameter handler.
class VerifySig : public SigBase
{
    TYPED_OBJECT(VerifySig)

public:
    static constexpr uint8_t FORM_PLAIN = 0;
    static constexpr uint8_t FORM_NESTED = 1;

    VerifySig();
    VerifySig(TotabSignal* examined, TotabSignal* outer, bool flag, uint8_t form);
    ~VerifySig() override;

    TotabSignal* getExamined() const { return examined; }
    TotabSignal* getOuter() const { return outer; }
    bool getFlag() const { return flag != 0; }
    bool isNested() const { return form == FORM_NESTED; }

private:
    TotabSignal* examined = nullptr;
    TotabSignal* outer = nullptr;
    uint8_t flag = 0;
    uint8_t form = FORM_PLAIN;
};

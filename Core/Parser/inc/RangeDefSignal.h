#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Defines a named range at the Parser of the block. Sent within one program only: its serialised form
// is the signal header alone.
class RangeDefSignal : public SigBase
{
    TYPED_OBJECT(RangeDefSignal)

public:
    RangeDefSignal();
    // The type names "int", "float", "str" and "instr" give the base types 1 to 4, any other 0.
    RangeDefSignal(const char* name, const char* typeName, const char* definition);
    RangeDefSignal(const char* name, int32_t baseType, const char* definition);
    ~RangeDefSignal() override;

    const std::string& getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    int32_t getBaseType() const { return baseType; }
    void setBaseType(int32_t value) { baseType = value; }
    const std::string& getDefinition() const { return definition; }
    void setDefinition(const std::string& value) { definition = value; }

private:
    std::string name;
    int32_t baseType = 0;
    std::string definition;
};

#include "RangeDefSignal.h"

#include "RangeEntry.h"
#include "SignalType.h"

#include <cstring>

TYPED_OBJECT_DEFINE(RangeDefSignal, SigBase, SignalType::KIND_SIGNAL, "RangeDefSignal", &newTypedObject<RangeDefSignal>)

namespace
{
std::string textOf(const char* text)
{
    return text != nullptr ? text : "";
}

int32_t baseTypeOf(const char* typeName)
{
    for (int32_t type = RangeEntry::BASE_INT; type <= RangeEntry::BASE_INSTR; ++type)
        if (typeName != nullptr && std::strcmp(typeName, RangeEntry::baseName(type)) == 0)
            return type;
    return 0;
}
}  // namespace

RangeDefSignal::RangeDefSignal() = default;

RangeDefSignal::RangeDefSignal(const char* name, const char* typeName, const char* definition)
    : RangeDefSignal(name, baseTypeOf(typeName), definition)
{
}

RangeDefSignal::RangeDefSignal(const char* name, int32_t baseType, const char* definition)
    : name(textOf(name)), baseType(baseType), definition(textOf(definition))
{
}

RangeDefSignal::~RangeDefSignal() = default;

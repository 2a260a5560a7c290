#pragma once

#include <cstdint>
#include <vector>

struct ParameterDescription;

// The parameters of the connector's GPIO lines and external contacts: the output levels "GPOn", the
// method flags "GPn:METH", the run pulse "RUPA" and, for contacts, "ECc", "ECc:METH" and "ECc:NAME";
// their descriptors, built once, and the set tokens the handler receives their values by.
class GPIOParameterTable
{
public:
    struct Entry
    {
        const ParameterDescription* description;
        // Registered with the owner's name as its text.
        bool withText;
        // Registered with flag 1.
        bool flagged;
    };

    // The parameters in the order they are registered.
    static std::vector<Entry> registrationOrder(bool contacts);
    static const ParameterDescription* output(int32_t line);
    static const ParameterDescription* contact(int32_t contact);

    static int32_t setToken(const ParameterDescription* description);
    static int32_t outputSetToken(int32_t line);
    static int32_t outputActualToken(int32_t line);
    static int32_t methodToken(int32_t line);
    static int32_t runPulseToken();
    static int32_t contactSetToken(int32_t contact);
    static int32_t contactActualToken(int32_t contact);
    static int32_t contactMethodToken(int32_t contact);
    static int32_t contactNameToken(int32_t contact);
};

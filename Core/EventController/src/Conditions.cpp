#include "Conditions.h"

std::string conditionText(const Conditions& conditions)
{
    std::string text;
    for (size_t position = 1; position < conditions.size(); ++position)
    {
        if (!conditions.test(position))
            continue;
        if (!text.empty())
            text += ',';
        text += std::to_string(position);
    }
    return text.empty() ? "-" : text;
}

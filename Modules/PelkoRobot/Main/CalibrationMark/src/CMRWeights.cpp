/*
 * Prints the weights with a leading comma, ready to follow other text.
 */
#include "CMRWeights.h"

#include "DefaultFloatText.h"

std::string CMRWeights::toString() const
{
    return ", Weight_Dir0=" + Weight_Dir0.ToString() + ", Weight0=" + DefaultFloatText(Weight0) +
           ", Weight1=" + DefaultFloatText(Weight1);
}

/*
 * Gives a data set its quality levels and prints them with the data of each present origin.
 */
#include "CDS.h"

#include "CalibNames.h"
#include "DefaultFloatText.h"

void CDS::evaluate(int32_t, int32_t, int32_t)
{
    cql.CQLMR = cql.CQLHC = cql.CQLRCPE = CDO_PRESENT;
    CQLA = 3.0;
}

std::string CDS::toString(const std::string& prefix) const
{
    std::string text = prefix + "CDS: CQLA=" + DefaultFloatText(CQLA) + "," + cql.toString();
    for (int32_t origin = 0; origin < ORIGIN_COUNT; ++origin)
    {
        // Origins that are not present leave no line, so a set without data prints just its levels
        // and the result, which is printed in either case.
        if (present[origin])
        {
            text += "\n" + prefix + "__using '" + calibDataOriginName(origin) +
                    "': CMRS_COH=" + std::to_string(records[origin].CMRS_COH) +
                    ", CMRSAP_COH=" + std::to_string(records[origin].CMRSAP_COH) + "\n" +
                    estimates[origin].toString(prefix + "__", false);
        }
    }
    return text + "\n" + result.toString(prefix + "_", false);
}

/*
 * Keeps one stored set of marks with its time, tool, correction and counts, and prints it. The
 * counts are a snapshot: recount has to run after the marks change, or the text shows old numbers.
 */
#include "RCSDDB.h"

#include "CalibNames.h"

#include <ctime>

RCSDDB::RCSDDB() : points("RCSDDB store"), tool(RTP::reflectionSensorDetectorTool()), S(ChangeId::fresh()) {}

void RCSDDB::setTime(uint32_t secondsSince1970)
{
    time = secondsSince1970;
    const std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm utc{};
    char text[32];
    // The time is written in UTC, so 0 gives 1970-01-01T00-00-00. If the conversion fails, the
    // length is 0 and DT becomes empty.
    const size_t length = gmtime_r(&seconds, &utc) != nullptr ? std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%S", &utc) : 0;
    DT.assign(text, length);
}

void RCSDDB::recount()
{
    CMRS_COH = points.countOk(false);
    CMRS_CCH = points.countOk(true);
    CMRSAP_COH = points.countOkAlt(false);
    CMRSAP_CCH = points.countOkAlt(true);
}

std::string RCSDDB::toString(const std::string& prefix) const
{
    std::string text = prefix + "RCSDDB: KB=" + std::to_string(KB) + ",KD=" + std::to_string(KD) +
                       ",Def=" + calibFlagText(Def) + ":";
    // An undefined record prints only its head, as its other fields say nothing.
    if (!Def)
    {
        return text;
    }
    return text + "\n" + prefix + ".DT=" + DT + ",RFCH=" + calibFlagText(RFCH) + ",S=" + S.toString() + ":\n" +
           points.toString(prefix + ".") + "\n" + prefix + ".CMRS_COH=" + std::to_string(CMRS_COH) +
           ",CMRS_CCH=" + std::to_string(CMRS_CCH) + ",CMRSAP_COH=" + std::to_string(CMRSAP_COH) +
           ",CMRSAP_CCH=" + std::to_string(CMRSAP_CCH) + "\n" + prefix + "." + tool.toString() + "\n" + prefix +
           "." + rcp.toString();
}

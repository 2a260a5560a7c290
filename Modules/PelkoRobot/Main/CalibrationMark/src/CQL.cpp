/*
 * Prints the three quality levels, each as its number with the origin name, as in
 * CQLMR=3(Present).
 */
#include "CQL.h"

namespace
{
std::string LevelText(const char* name, int32_t level)
{
    return std::string(name) + "=" + std::to_string(level) + "(" + calibDataOriginName(level) + ")";
}
}  // namespace

std::string CQL::toString() const
{
    return LevelText("CQLMR", CQLMR) + "," + LevelText("CQLHC", CQLHC) + "," + LevelText("CQLRCPE", CQLRCPE);
}

/*
 * Destructor of the time stamp, defaulted here out of line.
 */
#include "RawDataTimeStamp.h"

RawDataTimeStamp::~RawDataTimeStamp() = default;

/*
 * Defines the run record's destructor out of line, with default behaviour.
 */
#include "RawDataRunRecord.h"

RawDataRunRecord::~RawDataRunRecord() = default;

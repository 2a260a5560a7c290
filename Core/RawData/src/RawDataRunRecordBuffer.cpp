/*
 * Passes the capacity on to the base record buffer unchanged.
 */
#include "RawDataRunRecordBuffer.h"

RawDataRunRecordBuffer::RawDataRunRecordBuffer(uint16_t capacity) : RawDataRecordBuffer(capacity) {}

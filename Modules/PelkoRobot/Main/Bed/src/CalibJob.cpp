/*
 * Formats a calibration job as one line for the traces.
 */
#include "CalibJob.h"

std::string CalibJob::toString() const { return "CJDB: " + command.toString() + ",SI=" + std::to_string(SI); }

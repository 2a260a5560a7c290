/*
 * Passes the pin's requests to the slave through the queue, where each waits its turn; an argument
 * of 0 switches edge reporting on.
 */
#include "SlaveGpioInputPin.h"

#include "SlaveRequestQueue.h"

void SlaveGpioInputPin::setEdgeReporting(bool on)
{
    queue.request(SlaveRequestQueue::EDGE_REPORTING, static_cast<uint8_t>(number()), on ? 0 : SlaveRequestQueue::SWITCH_OFF);
}

void SlaveGpioInputPin::requestLevel()
{
    queue.request(SlaveRequestQueue::QUERY_LEVEL, static_cast<uint8_t>(number()), 0);
}

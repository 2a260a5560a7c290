#pragma once

#include <cstdint>

// One set of the external trigger sources of a fraction-collection device (remote peak detectors or the
// peak-trigger inputs of the external connector). No source is registered in it yet. Used on the
// thread of its device's process.
class ExternalTriggerSources
{
};

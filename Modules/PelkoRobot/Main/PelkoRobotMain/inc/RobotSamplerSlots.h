#pragma once

// The two slots through which the robot's interrupt samples the sampler core's acquisition controller
// and trace-signal probe beside its own: the sampler main fills them with its block's at construction
// (and tells the robot that a sampler is present) and empties them before its block's controller and
// probe go. The slots are read on the thread of the robot interrupt; the calls below may come from any
// thread.
//
// The robot transport's start-up hook for the sampler core: fills the slots with the calling block's
// acquisition controller and trace-signal probe and sets the robot's samplerPresent flag.
void robotTransportSamplerStartup();
// Empties the slots and returns once no interrupt samples them any more.
void robotTransportSamplerShutdown();
// The robot interrupt's part: samples what the slots hold.
void sampleSamplerSlots();

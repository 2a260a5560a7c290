#pragma once

// The sampler's instrument commands as the parser knows them (owner "PelkoSamplerMain", but "ACT:MIS?",
// which the event controller answers) and its four parameters "IPRG", "SAMPLE:VOL", "METER:EQT" and
// "MIVI", which the parameter handler answers and hands to the sampler main. Called on the sampler
// main's thread: the commands in INIT phase 2, the parameters in phase 1.
namespace SamplerSyntax
{
void registerCommands();
void registerParameters();
}  // namespace SamplerSyntax

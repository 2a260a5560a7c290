#pragma once

// Registers the static core's shell commands "parse" and "idn".
void RegisterStaticCoreBaseCommands();

#pragma once

// The fraction-collector module's instrument commands as the parser knows them: the tubing and service
// list (the two service commands answered by the event controller, the others by the main) and the list
// of the robot's moves to the module's own positions. Registered in INIT phase 2 on the main's thread.
namespace FracColSyntax
{
void registerSyntax();
}  // namespace FracColSyntax

#pragma once

#include <cstdint>

class DynamicGroupMaker;

// Sends the whole system definition of a dynamic core to its event controller: the initial
// conditions, the command tokens and queries, every machine, rule, filter and not-ready condition, in
// their fixed order. The machine "USBMachine" and the rules of triggers 336 and 337 go only to a core
// of type 4. Called in INIT phase 1 of the core, on the core main's thread, in the core's block; the
// controller owns the registrations once they are sent.
void defineSystemStm(int32_t eventControllerPid);

// The part "SystemStm" of the dynamic core main: calls defineSystemStm for the "EventController" that
// the init signal names and keeps nothing. A program installs it under "SystemStm" once every process
// that the definition sends events to is part of its cores.
DynamicGroupMaker& systemStmMaker();

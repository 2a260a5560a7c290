#pragma once

#include "CommandRegistrar.h"

// One row of a process's command table: syntax, token, owner process name, direct handler or none, and
// the occupy-class mask. The rows of code below the Parser use the same record.
using SyntaxTableEntry = CommandRegistrar::Row;

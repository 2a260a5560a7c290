#include "TavokStartHook.h"

void TavokStartHook() {}

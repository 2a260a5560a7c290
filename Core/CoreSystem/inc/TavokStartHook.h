#pragma once

// The command protocol's start step at the platform start and in the static core's INIT phase 3. The
// PC has no protocol hardware to bring up, so it does nothing here.
void TavokStartHook();

#pragma once

// The indicator lamps of the host dialog (1 to 8). The firmware posts a lamp's state; the dialog, which
// lives above the firmware, installs the receiver that queues the post to its own thread. Without a
// receiver (no dialog) a post does nothing.
using HostIndicatorReceiver = void (*)(int indicator, bool on);

// Installs the receiver of the posts (null: none).
void SetHostIndicatorReceiver(HostIndicatorReceiver receiver);
// Posts indicator on or off to the dialog, if there is one; never waits for the dialog.
void HostPostIndicator(int indicator, bool on);

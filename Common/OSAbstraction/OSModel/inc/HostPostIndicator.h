#pragma once

#include <cstdint>

// The indicators of the host dialog (1 to 8). The firmware posts an indicator's value; the dialog, which
// lives above the firmware, installs the receiver that queues the post to its own thread. Without a
// receiver (no dialog) a post does nothing.
//
// The indicators by their numbers; a receiver ignores a number it does not know.
enum class HostIndicator : int
{
    LED1 = 1,  // 1 to 4: the core-status LEDs
    LED2 = 2,
    LED3 = 3,
    LED4 = 4,
    LED5 = 5,            // unused by the dialog
    STARTED = 6,         // the firmware has started: on clears the status text
    STATUS_PICTURE = 7,  // the status picture, value 0 to 3
    LAN_CONNECTION = 8,  // the LAN-connection lamp
};

// Any thread may post; the receiver is called on the posting thread.
using HostIndicatorReceiver = void (*)(HostIndicator indicator, int32_t value);

// Installs the receiver of the posts (null: none).
void SetHostIndicatorReceiver(HostIndicatorReceiver receiver);
// Posts the indicator's value to the dialog, if there is one; never waits for the dialog.
void HostPostIndicator(HostIndicator indicator, int32_t value);

// One posting function per indicator and state: on posts 1, off posts 0.
void HostLed1On();
void HostLed1Off();
void HostLed2On();
void HostLed2Off();
void HostLed3On();
void HostLed3Off();
void HostLed4On();
void HostLed4Off();
void HostLed5On();
void HostLed5Off();
void HostLed6On();
void HostLed6Off();
void HostLed8On();
void HostLed8Off();
// Posts the status picture of the two front-panel bits: 2 when both, 1 when only a, 3 when only b, 0
// when neither.
void HostSetStatusPicture(bool a, bool b);

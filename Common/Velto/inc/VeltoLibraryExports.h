#pragma once

#include <cstdint>

// The bus functions that the library exports to its host. Every descriptor that crosses the boundary
// has its two bytes exchanged (read in memory order, it is high byte first, as on the pipe).
extern "C" {
// The host's receive callback: the descriptor (bytes exchanged) and data bytes 0 to 7; a result above 0
// means the host took the message.
typedef int (*VeltoReceiveMessageFunc)(unsigned short descriptor, unsigned char d0, unsigned char d1,
                                       unsigned char d2, unsigned char d3, unsigned char d4, unsigned char d5,
                                       unsigned char d6, unsigned char d7);

// One bus message from the host into the firmware (any thread of the host). Dropped before the bus
// exists and when no node of this firmware is addressed.
void VeltoSendMessage(unsigned short descriptor, unsigned char d0, unsigned char d1, unsigned char d2,
                      unsigned char d3, unsigned char d4, unsigned char d5, unsigned char d6, unsigned char d7);
// Sets (or with null clears) the callback through which the firmware's messages reach the host.
void VeltoSetReceiveMessageFuncPtr(VeltoReceiveMessageFunc function);
// The text form of a message as a new wide string; the host frees it with VeltoFreeString.
wchar_t* VeltoMessageToString(unsigned short descriptor, unsigned char d0, unsigned char d1, unsigned char d2,
                              unsigned char d3, unsigned char d4, unsigned char d5, unsigned char d6,
                              unsigned char d7);
// Frees a string of VeltoMessageToString.
void VeltoFreeString(wchar_t* text);
}

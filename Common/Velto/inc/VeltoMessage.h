#pragma once

#include <cstdint>

// One message of the instrument bus: a 16-bit descriptor (host byte order in memory) and eight data
// bytes, the frame of a CAN bus with an 11-bit identifier. Every other part of the bus builds and reads
// messages through the functions below; nothing else composes or decomposes a descriptor.
//
// Descriptor, bit 15 first: node bit 4, destination bit 4, channel (4 bits), directed flag, node bits
// 0-3, remote-request bit (0), length code (always 8). Data byte 0 of a directed message on channels
// 1 to 15 is the transfer header: type << 4 | destination bits 0-3.
//
// The functions are pure; any thread may call them.
struct VeltoMessage
{
    uint16_t descriptor = 0;
    uint8_t data[8] = {};
};
static_assert(sizeof(VeltoMessage) == 10, "a bus message is 10 bytes");

// Node numbers are 0 to 31; these two values never reach the wire.
constexpr uint32_t VELTO_NO_NODE = 64;          // no node number assigned yet
constexpr uint32_t VELTO_NO_DESTINATION = 128;  // all nodes, or no destination
// Node numbers a node may hold (31 names no hosted node).
constexpr uint32_t VELTO_NODE_COUNT = 31;

// Transfer types of the header.
enum VeltoTransferType : uint32_t
{
    VELTO_S_TO_ONE = 1,
    VELTO_S_ACK = 2,
    VELTO_B_START_ALL = 3,
    VELTO_B_SEG_ALL = 4,
    VELTO_B_END_ALL = 5,
    VELTO_B_START_ONE = 6,
    VELTO_B_SEG_ONE = 7,
    VELTO_B_END_ONE = 8,
    VELTO_B_ACCEPT = 9,
    VELTO_B_ACK = 10,
    VELTO_B_ERROR = 11,
    VELTO_F_START_ONE = 12,
    VELTO_N_START_ONE = 13,
};

// Error codes of a transfer and of B_ERROR.
enum VeltoError : uint32_t
{
    VELTO_ERR_BUF_TOO_SMALL = 129,
    VELTO_ERR_TOO_MUCH_DATA = 130,
    VELTO_ERR_TOO_LITTLE_DATA = 131,
    VELTO_ERR_DST_NOT_READY = 132,
    VELTO_ERR_DST_NOT_RUNNING = 133,
    VELTO_ERR_SEND_FAILED = 137,
    VELTO_ERR_SEGMENT_SEQUENCE = 140,
    VELTO_ERR_NO_NODE_NUMBER = 141,
    VELTO_ERR_IOERR_NO_BUFFER = 142,
};

// Channels with a fixed use.
enum VeltoChannel : uint32_t
{
    VELTO_CH_NMT = 0,
    VELTO_CH_SYC = 1,
    VELTO_CH_HTS = 2,
    VELTO_CH_CMC = 3,
    VELTO_CH_ANA = 4,
    VELTO_CH_STH = 5,
    VELTO_CH_TVK_ALT = 6,
    VELTO_CH_IDN = 7,
    VELTO_CH_REM = 8,
    VELTO_CH_TVK = 9,
};
// Channels 0 to 9 carry transfers; 10 to 15 are not used.
constexpr uint32_t VELTO_CHANNELS_USED = 10;

// Network-management codes of an undirected channel-0 message (in its node bits).
enum VeltoNmtCode : uint32_t
{
    VELTO_NMT_RES = 0,
    VELTO_NMT_NNR = 1,
    VELTO_NMT_NNA = 2,
    VELTO_NMT_NNW = 3,
    VELTO_NMT_LFW = 4,
    VELTO_NMT_ISQ = 5,
    VELTO_NMT_ISA = 6,
    VELTO_NMT_RBQ = 7,
    VELTO_NMT_RBA = 8,
    VELTO_NMT_NSQ = 9,
    VELTO_NMT_NSA = 10,
    VELTO_NMT_DLD = 13,
    VELTO_NMT_ULD = 14,
    VELTO_NMT_CTL = 15,
};

// Writes the descriptor (remote-request bit 0, length code 8); the data bytes are not touched.
// channel 0 to 15, node 0 to 31 or 64, destination a node or 128.
void VeltoMsgBuild(VeltoMessage& message, uint32_t channel, bool directed, uint32_t node, uint32_t destination);
// Data byte 0 = type << 4 | destination bits 0-3.
void VeltoMsgSetHeader(VeltoMessage& message, uint32_t type, uint32_t destination);
void VeltoMsgSetByte1(VeltoMessage& message, uint32_t value);
// Data bytes 1 and 2 = value, high byte first.
void VeltoMsgSetLength16(VeltoMessage& message, uint32_t value);

uint32_t VeltoMsgChannel(const VeltoMessage& message);
bool VeltoMsgIsDirected(const VeltoMessage& message);
// 0 to 31.
uint32_t VeltoMsgNode(const VeltoMessage& message);
// 128 for channel 0, undirected messages and types without destination.
uint32_t VeltoMsgDestination(const VeltoMessage& message);
uint32_t VeltoMsgType(const VeltoMessage& message);
uint32_t VeltoMsgByte1(const VeltoMessage& message);
uint32_t VeltoMsgLength16(const VeltoMessage& message);
// A directed S_ACK, B_ACCEPT, B_ACK or B_ERROR on a channel other than 0.
bool VeltoMsgIsAnswer(const VeltoMessage& message);
// Channel 0, undirected, or a directed S_TO_ONE, B_START_ALL, B_START_ONE, F_START_ONE, N_START_ONE.
bool VeltoMsgOpensTransfer(const VeltoMessage& message);
// Whether the transfer type carries a destination in its header.
bool VeltoTypeHasDestination(uint32_t type);

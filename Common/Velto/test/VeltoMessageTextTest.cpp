#include "VeltoMessageText.h"

#include <gtest/gtest.h>

namespace
{
VeltoMessage Make(uint32_t channel, bool directed, uint32_t node, uint32_t destination, uint32_t type,
                  std::initializer_list<uint8_t> rest)
{
    VeltoMessage message;
    VeltoMsgBuild(message, channel, directed, node, destination);
    int i = 0;
    if (directed && channel != 0)
    {
        VeltoMsgSetHeader(message, type, destination);
        i = 1;
    }
    for (uint8_t byte : rest)
        message.data[i++] = byte;
    return message;
}
} // namespace

TEST(VeltoMessageText, EveryKindHasItsColumnsAndEmptyColumnsKeepTheirSeparators)
{
    struct Case
    {
        VeltoMessage message;
        const char* text;
    } cases[] = {
        {Make(9, false, 3, 128, 0, {'A', 'B', 1, 2, 3, 4, 5, 127}),
         "TVK   3  *  S_TO_ALL  41 42 01 02 03 04 05 7F  AB......"},
        {Make(9, true, 3, 17, VELTO_S_TO_ONE, {'h', 'i', 0, 0, 0, 0, 0}),
         "TVK   3 17  S_TO_ONE     68 69 00 00 00 00 00  hi....."},
        {Make(9, true, 3, 17, VELTO_B_SEG_ONE, {1, 2, 3, 4, 5, 6, 7}),
         "TVK   3 17  B_SEG_ONE    01 02 03 04 05 06 07  ......."},
        {Make(9, true, 3, 128, VELTO_B_END_ALL, {'x', 0, 0, 0, 0, 0, 0}),
         "TVK   3  *  B_END_ALL    78 00 00 00 00 00 00  x......"},
        {Make(2, true, 4, 5, VELTO_B_START_ONE, {0x01, 0x2C, 'a', 'b', 'c', 'd', 'e'}),
         "HTS   4  5  B_START_ONE 00300  61 62 63 64 65  abcde"},
        {Make(1, true, 4, 128, VELTO_B_START_ALL, {0x00, 0x09, 'a', 'b', 'c', 'd', 'e'}),
         "SYC   4  *  B_START_ALL 00009  61 62 63 64 65  abcde"},
        {Make(8, true, 4, 5, VELTO_F_START_ONE, {20, 1, 2, 3, 4, 5, 6}),
         "REM   4  5  F_START_ONE 020 01 02 03 04 05 06  ......"},
        {Make(9, true, 5, 3, VELTO_S_ACK, {}), "TVK   5  3  S_ACK         "},
        {Make(9, true, 5, 3, VELTO_B_ERROR, {131}), "TVK   5  3  B_ERROR      TOO_LITTLE_DATA  "},
        {Make(9, true, 5, 3, VELTO_B_ERROR, {7}), "TVK   5  3  B_ERROR      Unknown Error !!!  "},
        {Make(9, true, 5, 3, 14, {}), "TVK   5  *  Unknown Msg Type !!!    "},
        {Make(12, false, 5, 128, 0, {}), "Unknown Channel !!!    5  *  S_TO_ALL  00 00 00 00 00 00 00 00  ........"},
        {Make(0, false, VELTO_NMT_NNA, 128, 0, {0x12, 0x34, 0x56, 0x78, 0xC1, 7, 0x00, 0}),
         "NMT   *  *  NNA  12345678  00C1   7 "},
        {Make(0, true, 16, 128, 0, {0, 0, 0, 1, 0xC1, 16, 0, 0xC0}), "NMT  16  *  AM  00000001  00C1  16  C0 "},
        {Make(0, false, VELTO_NMT_DLD, 128, 0, {0x10, 0, 0, 0x1F, 0x80, 0, 0, 0}), "NMT   *  *  DLD  1000001F  ADR 10 "},
        {Make(0, false, VELTO_NMT_ULD, 128, 0, {0xA0, 0, 0, 0, 0, 0, 0, 0}), "NMT   *  *  ULD  A0000000  unknown cmd! A0 "},
        {Make(0, false, 11, 128, 0, {}), "NMT   *  *  Unknown NMT message !!!    "},
        {Make(0, false, VELTO_NMT_ISA, 128, 0, {0, 0, 0, 9, 2, 'F', '\n', 'x'}), "NMT   *  *  ISA  00000009   2  F.x "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, VeltoMessageText(c.message));
}

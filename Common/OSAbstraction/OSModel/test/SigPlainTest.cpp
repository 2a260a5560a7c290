/*
 * Checks SigPlain, a signal around a raw byte buffer, in its three states: without a buffer, with
 * a buffer of known size, and wrapped around an existing element. Copies in and out go through
 * setData() and getData(), which answer false instead of going past the buffer. The last test
 * sends a signal to the running process itself, so one queue serves as both sender and receiver.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "SignalType.h"
#include "SigPlain.h"

namespace {

TEST(SigPlainTest, NewSignalHasNoBuffer)
{
    SigPlain plain;
    uint8_t byte = 0;
    EXPECT_EQ(plain.getBuffer(), nullptr);
    EXPECT_EQ(plain.getSize(), 0);
    EXPECT_EQ(plain.getSigNo(), 0u);
    EXPECT_FALSE(plain.getData(&byte, 0, 1));
    EXPECT_FALSE(plain.setData(0, &byte, 1));
    EXPECT_EQ(plain.getType().getClassId(), 8u);
}

TEST(SigPlainTest, CopiesStayWithinTheKnownSize)
{
    SigPlain plain(10);
    ASSERT_NE(plain.getBuffer(), nullptr);
    EXPECT_EQ(plain.getSigNo(), OSUtil::PLAIN_CLASS_WORD);
    EXPECT_EQ(plain.getSize(), 10);

    const uint8_t source[16] = {1, 2, 3, 4, 5, 6};
    const struct {
        uint16_t offset;
        uint16_t length;
        // The end of the copy decides: 4 + 6 = 10 just fits, 5 + 6 = 11 does not, and a copy of
        // nothing at offset 10 is allowed. 0xFFFF + 2 would wrap to 1 in 16 bits and seem to fit,
        // so the sum must be formed in a wider type.
        bool fits;
    } cases[] = {{4, 6, true}, {5, 6, false}, {0, 10, true}, {0, 11, false}, {10, 0, true}, {0xFFFF, 2, false}};
    for (const auto& c : cases) {
        uint8_t destination[16] = {};
        EXPECT_EQ(plain.setData(c.offset, source, c.length), c.fits) << c.offset << "+" << c.length;
        EXPECT_EQ(plain.getData(destination, c.offset, c.length), c.fits) << c.offset << "+" << c.length;
    }
    // The {0, 10} case left 5, 6 and four zeros in bytes 4 to 9, so the data is written again
    // before it is compared.
    ASSERT_TRUE(plain.setData(4, source, 6));
    uint8_t back[6] = {};
    ASSERT_TRUE(plain.getData(back, 4, 6));
    EXPECT_EQ(std::memcmp(back, source, 6), 0);
}

TEST(SigPlainTest, WrappedBufferHasAnUnknownSize)
{
    uint8_t* buffer = OSUtil::NewPlainElement(8, 30001);
    SigPlain plain(buffer);
    EXPECT_EQ(plain.getBuffer(), buffer);
    EXPECT_EQ(plain.getSize(), SigPlain::SIZE_UNKNOWN);
    EXPECT_EQ(plain.getSigNo(), 30001u);
    const uint8_t source[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    // The element was requested with 8, yet 12 bytes can be copied. The limit comes from the
    // buffer even though getSize() reports it as unknown.
    ASSERT_TRUE(plain.setData(0, source, 12));
    uint8_t back[8] = {};
    ASSERT_TRUE(plain.getData(back, 4, 8));
    EXPECT_EQ(std::memcmp(back, source + 4, 8), 0);
    // Nothing beyond the bytes of the buffer itself.
    uint8_t beyond[16] = {};
    EXPECT_FALSE(plain.getData(beyond, 0, 13));
    EXPECT_FALSE(plain.setData(12, beyond, 1));
}

TEST(SigPlainTest, SendPostsTheBufferAndTheReceiverWrapsIt)
{
    SigPlain* plain = new SigPlain(6);
    const uint8_t payload[2] = {0xAB, 0xCD};
    // Writing from offset 4 leaves the first four bytes as the constructor set them; the receiver
    // still finds PLAIN_CLASS_WORD as the number.
    ASSERT_TRUE(plain->setData(4, payload, 2));
    plain->Send(OSUtil::GetCurrentPid());

    SigPlain* received = signalCast<SigPlain>(OSUtil::Receive(nullptr, 1000));
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->getSigNo(), OSUtil::PLAIN_CLASS_WORD);
    EXPECT_EQ(received->getSender(), OSUtil::GetCurrentPid());
    uint8_t back[2] = {};
    ASSERT_TRUE(received->getData(back, 4, 2));
    EXPECT_EQ(back[0], 0xAB);
    EXPECT_EQ(back[1], 0xCD);

    // The sender is this process, so the signal comes back into the queue it was just taken from.
    received->ReturnToSender();
    SigPlain* returned = signalCast<SigPlain>(OSUtil::Receive(nullptr, 1000));
    ASSERT_NE(returned, nullptr);
    EXPECT_EQ(returned->getSigNo(), OSUtil::PLAIN_CLASS_WORD);
    returned->free();
}

}  // namespace

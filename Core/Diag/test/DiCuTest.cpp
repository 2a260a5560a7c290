#include "DiCu.h"
#include "DiCuControllerSignals.h"
#include "DiCuSignal.h"
#include "DiagPidTable.h"
#include "DiagTestCore.h"
#include "FileSystemTestRoot.h"
#include "OSUtilProcessInfo.h"
#include "SignalHandle.h"
#include "TavokSig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The DI unit of one connection, driven from a process of a core that plays both "Tavok", which takes
// the pages and gives the output buffers back, and the diagnosis process, which gets the listing after
// each buffer.
namespace
{
constexpr uint32_t SOCKET = 3;
constexpr int32_t CONTROLLER = 7;

std::string PageOf(TavokSig& buffer)
{
    uint8_t* data = nullptr;
    uint16_t length = 0;
    buffer.takeData(data, length);
    const std::string page(reinterpret_cast<const char*>(data), length);
    delete[] data;
    return page;
}

class DiCuTest : public ::testing::Test
{
protected:
    // Runs body in the core, where the unit's "Tavok" and diagnosis process are the calling process.
    void InCore(const std::function<void(DiCu&)>& body)
    {
        core.Run([&] {
            const int32_t self = OSUtil::GetCurrentPid();
            DiagPidTable::setDiagPid(OSUtil::GetCurrentBlock(), self);
            {
                DiCu unit(SOCKET, CONTROLLER, self, 256, 0);
                body(unit);
            }
            DiagPidTable::setDiagPid(OSUtil::GetCurrentBlock(), -1);
        });
    }
    static DiCuSignal* Listing(size_t lines)
    {
        auto* listing = new DiCuSignal("A", CONTROLLER, "\n", 0);
        std::string name;
        listing->nextName(name);
        for (size_t index = 0; index < lines; ++index)
            listing->getEntries().push_back(std::to_string(index) + std::string(100, '.'));
        return listing;
    }

    FileSystemTestRoot root;
    DiagTestCore core;
};

TEST_F(DiCuTest, APageGoesOutPerFreeOutputBufferAndTheListingWaitsForTheNext)
{
    InCore([](DiCu& unit) {
        unit.onOpen();
        SignalHandle<DiCuOpenSignal> opened = ReceiveSignal<DiCuOpenSignal>(5000);
        ASSERT_TRUE(opened);
        EXPECT_EQ(CONTROLLER, opened->getControllerId());
        EXPECT_EQ(DiCu::OUT_BUFFER_COUNT, unit.freeBuffers());

        unit.send(Listing(6));
        std::vector<std::string> pages;
        while (true)
        {
            SignalHandle<TavokSig> page = ReceiveSignal<TavokSig>(5000);
            ASSERT_TRUE(page);
            EXPECT_EQ(SOCKET, page->getSid());
            EXPECT_EQ(CONTROLLER, page->getCid());
            pages.push_back(PageOf(*page));
            if (pages.back()[2] != ' ')
            {
                unit.handle(page.release());
                break;
            }
            // While the controller holds the page, the listing waits for a buffer.
            EXPECT_TRUE(unit.hasPending());
            EXPECT_FALSE(ReceiveSignal<TavokSig>(0));
            unit.handle(page.release());
        }
        ASSERT_EQ(3u, pages.size());
        EXPECT_EQ(0u, pages[0].rfind("DI 0001 A,", 0));
        EXPECT_EQ(0u, pages[2].rfind("DIX0003 A,", 0));
        // The complete buffer goes back to the diagnosis process.
        SignalHandle<DiCuSignal> back = ReceiveSignal<DiCuSignal>(5000);
        ASSERT_TRUE(back);
        EXPECT_FALSE(unit.hasPending());
        EXPECT_EQ(DiCu::OUT_BUFFER_COUNT, unit.freeBuffers());
    });
}

TEST_F(DiCuTest, AClosedUnitDropsItsWaitingListingAndTellsTheDiagnosis)
{
    InCore([](DiCu& unit) {
        unit.onOpen();
        (void)ReceiveSignal<DiCuOpenSignal>(5000);
        unit.send(Listing(6));
        SignalHandle<TavokSig> page = ReceiveSignal<TavokSig>(5000);
        ASSERT_TRUE(page);
        unit.onClose();
        SignalHandle<DiCuCloseSignal> closed = ReceiveSignal<DiCuCloseSignal>(5000);
        ASSERT_TRUE(closed);
        EXPECT_EQ(CONTROLLER, closed->getControllerId());
        EXPECT_FALSE(unit.hasPending());
        EXPECT_FALSE(ReceiveSignal<DiCuSignal>(0)) << "the listing ends without reaching anyone";
    });
}
}  // namespace

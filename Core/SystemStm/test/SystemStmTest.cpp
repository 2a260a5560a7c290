/*
 * Builds whole cores under a PanicRecorder and checks that preparation is silent for each listed
 * core type and panics when a receiver is left out.
 */
#include "PanicRecorder.h"
#include "SystemStmBlock.h"

#include <gtest/gtest.h>

namespace
{
TEST(SystemStmTest, EveryCoreTypePreparesTheWholeDefinitionWithoutAFault)
{
    for (const int32_t coreType : {4, 6, 7, 8})
    {
        PanicRecorder panics;
        {
            // The inner scope ends the core before the texts are read, so panics raised during its
            // destruction count too.
            SystemStmBlock core(coreType);
            core.fire(4);
        }
        EXPECT_TRUE(panics.Texts().empty()) << coreType << ": " << panics.Texts().front();
    }
}

TEST(SystemStmTest, EachMissingReceiverStopsThePreparation)
{
    for (const char* receiver : {"RunTimer", "MoccaMessageHandler", "MoccaProcess", "Parser", "ListCuProcess",
                                 "LEDHandler", "QTNProcess", "DynamicMiscMain"})
    {
        PanicRecorder panics;
        {
            const SystemStmBlock core(4, receiver);
        }
        const std::vector<std::string> texts = panics.Texts();
        ASSERT_FALSE(texts.empty()) << receiver;
        // Only the first panic is compared; later ones may follow.
        EXPECT_EQ(std::string("EVC: error. ActionSendInternalEvent: process not found. name=") + receiver,
                  texts.front());
    }
}
}  // namespace

#include "GPFunctionSignal.h"
#include "GPInfoSignal.h"
#include "SignalCodec.h"
#include "SignalRegistry.h"
#include "SignalType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GPInfoSignal, BothClassesRegisteredByNameWithNumbersOfTheirOwnAndNoFactory)
{
    GPInfoSignal info(1, 0, "text");
    GPFunctionSignal function(4, 2, 0, "");
    const std::vector<std::pair<SigBase*, std::string>> signals = {{&info, "GPInfoSignal"},
                                                                    {&function, "GPFunctionSignal"}};
    for (const auto& [signal, name] : signals)
    {
        const SignalType& type = signal->getType();
        EXPECT_EQ(name, type.getName());
        EXPECT_EQ(SignalType::KIND_SIGNAL, type.getKind());
        EXPECT_GE(type.getClassId(), SignalRegistry::FIRST_NEW_ID) << name;
        EXPECT_EQ(&type, SignalRegistry::instance().find(type.getClassId(), SignalRegistry::LIST_SIGNALS));
        EXPECT_EQ(nullptr, SignalRegistry::instance().create(type.getClassId())) << name;
        // Only the header travels: the payload stays behind.
        EXPECT_EQ(SigBase::HEADER_SIZE, SignalCodec::measureBody(*signal)) << name;
    }
    EXPECT_NE(GPInfoSignal::classId(), GPFunctionSignal::classId());
}

TEST(GPInfoSignal, AFunctionSignalIsAnInfoSignalButNotTheOtherWayRound)
{
    GPFunctionSignal function(4, 1000, 0x42, "clock");
    GPInfoSignal info(7, 0, "");
    SigBase* asFunction = &function;
    SigBase* asInfo = &info;
    EXPECT_EQ(&function, signalCast<GPInfoSignal>(asFunction));
    EXPECT_EQ(&function, signalCast<GPFunctionSignal>(asFunction));
    EXPECT_EQ(&info, signalCast<GPInfoSignal>(asInfo));
    EXPECT_EQ(nullptr, signalCast<GPFunctionSignal>(asInfo));
}

TEST(GPInfoSignal, ConstructorsFillValueOrNumbers)
{
    GPInfoSignal byValue(12202, 0x1234, "Filter");
    EXPECT_EQ(12202, byValue.getValue());
    EXPECT_EQ(0x1234, byValue.getProcess());
    EXPECT_EQ("Filter", byValue.getText());
    EXPECT_TRUE(byValue.getNumbers().empty());

    const std::vector<uint32_t> numbers = {1, 2, 0xFFFFFFFFu};
    GPInfoSignal byNumbers(numbers, 0, "list");
    EXPECT_EQ(0, byNumbers.getValue());
    EXPECT_EQ(0, byNumbers.getProcess());
    EXPECT_EQ(numbers, byNumbers.getNumbers());

    GPFunctionSignal function(3, -5, 9, "time");
    EXPECT_EQ(3, function.getFunction());
    EXPECT_EQ(-5, function.getValue());
    EXPECT_EQ(9, function.getProcess());
    EXPECT_EQ("time", function.getText());
    EXPECT_TRUE(function.getNumbers().empty());
}

TEST(GPInfoSignal, AccessorsChangeTheStoredFields)
{
    GPFunctionSignal signal(1, 0, 0, "");
    signal.setValue(-1);
    signal.setProcess(0x10000001);
    signal.setText("answer");
    signal.getText() += " text";
    std::vector<uint32_t> numbers = {5};
    signal.setNumbers(numbers);
    numbers.push_back(6);
    signal.getNumbers().push_back(7);
    signal.setFunction(2);
    EXPECT_EQ(-1, signal.getValue());
    EXPECT_EQ(0x10000001, signal.getProcess());
    EXPECT_EQ("answer text", signal.getText());
    EXPECT_EQ((std::vector<uint32_t>{5, 7}), signal.getNumbers());
    EXPECT_EQ(2, signal.getFunction());
}

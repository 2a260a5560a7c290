/*
 * Checks the I2C driver from its single instance and Init sequence to transfers, commands and
 * registration. Tests of the life cycle use the real driver and compare panics, trace lines and
 * process names; most transfer and command tests put I2CTestDriver in its place, which records
 * what would go to the bus. Bodies run through InBlock because waiting driver calls need a calling
 * process. PanicRecorder collects the panic texts, so the code after a PANIC also runs and can be
 * checked. A driver must be gone before the next test creates one, as a second instance panics.
 */
#include "CommandRegistrar.h"
#include "DriverTestBlock.h"
#include "I2CDriver.h"
#include "I2CTestDriver.h"
#include "OSUtilHunt.h"
#include "PanicRecorder.h"
#include "ParsedCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using I2CDriverTest = DriverTestBlock;

// A parsed command with integer arguments given as (parameter, repetitions) lists.
class TestCommand : public ParsedCommand
{
public:
    TestCommand(int32_t token, std::vector<std::vector<int32_t>> parameters)
        : token(token), parameters(std::move(parameters))
    {
    }

    int32_t getToken() const override { return token; }
    int32_t getInt(uint32_t index, uint32_t repetition) override
    {
        // Reading an argument that was not given fails the test, so a handler that skips the count
        // check for an optional argument is noticed.
        if (index >= parameters.size() || repetition >= parameters[index].size())
        {
            ADD_FAILURE() << "argument " << index << "/" << repetition << " read but not given";
            return 0;
        }
        return parameters[index][repetition];
    }
    int32_t argCount() const override
    {
        // Counts repetitions and not parameters: {{80}, {16}, {1, 2, 255}} gives 5, from which the
        // write command finds three data bytes.
        int32_t count = 0;
        for (const auto& values : parameters)
            count += static_cast<int32_t>(values.size());
        return count;
    }
    void setAck(int32_t value) override { ack = value; }
    void setReplyCode(int32_t) override {}
    bool setInt(int32_t, uint32_t, uint32_t) override
    {
        ADD_FAILURE() << "the driver's commands have no integer output";
        return false;
    }
    bool setStr(const char* text, uint32_t index, uint32_t repetition) override
    {
        // Index, repetition and text are joined so that one comparison covers all three: "3/0:a0 "
        // is text "a0 " at index 3, repetition 0.
        strings.push_back(std::to_string(index) + "/" + std::to_string(repetition) + ":" + text);
        return true;
    }

    int32_t token;
    std::vector<std::vector<int32_t>> parameters;
    // Starts at -1 to tell a command that was never answered from one answered with 0.
    int32_t ack = -1;
    std::vector<std::string> strings;
};

// Returns 0 when no process has that name.
int32_t PidOf(const char* name)
{
    int32_t pid = 0;
    return OSUtil::Hunt(name, 0, &pid, nullptr) ? pid : 0;
}

// The rows handed to the registrar by the last registration.
std::vector<CommandRegistrar::Row> registeredRows;
bool RecordRows(uint32_t rowCount, const CommandRegistrar::Row* rows)
{
    // Copies the rows, so they can be checked after the driver and the block body are gone.
    registeredRows.assign(rows, rows + rowCount);
    return true;
}
}  // namespace

TEST_F(I2CDriverTest, OneInstanceForTheProgram)
{
    PanicRecorder panics;
    InBlock([&] {
        EXPECT_EQ(nullptr, I2CDriver::GetInstance());
        {
            I2CDriver first;
            EXPECT_STREQ("I2C", first.getName());
            EXPECT_EQ(25, first.getPriority());
            EXPECT_EQ(&first, I2CDriver::GetInstance());
            {
                // The constructor panics but goes on, so a whole second object exists and its
                // destructor runs as well.
                I2CDriver second;
                EXPECT_EQ(&first, I2CDriver::GetInstance());
            }
            // The refused second one leaves the instance in place when it goes.
            EXPECT_EQ(&first, I2CDriver::GetInstance());
        }
        EXPECT_EQ(nullptr, I2CDriver::GetInstance());
        // After the first has gone the pointer is free again, and a new driver can register.
        auto again = std::make_unique<I2CDriver>();
        EXPECT_EQ(again.get(), I2CDriver::GetInstance());
    });
    // No close panic appears although Init never ran: stopping an unused bus unit makes a process
    // on demand and returns 1.
    EXPECT_EQ((std::vector<std::string>{"no instance of I2CDriver", "2nd instance of I2CDriver",
                                        "no instance of I2CDriver"}),
              panics.Texts());
}

TEST_F(I2CDriverTest, InitOpensAndStartsTheBusUnitAndDestructionClosesIt)
{
    PanicRecorder panics;
    TraceOn("DriverBaseTrace");
    InBlock([] {
        I2CDriver driver;
        driver.Init();
        // The common process comes from DriverInit and the unit process from OpenUnit, the first
        // request for unit 0.
        EXPECT_NE(0, PidOf("I2CCommon"));
        EXPECT_NE(0, PidOf("I2C0"));
        EXPECT_EQ(1u, driver.getOpened());
    });
    // OP_STOP comes from the destructor, at the end of the block body.
    EXPECT_EQ((std::vector<std::string>{"biosOpen(I2C) returned 1", "biosCall(I2C, OP_INIT) returned 1",
                                        "biosCall(I2C, OP_OPEN, 0, 0, ..., ..., ...) returned 1",
                                        "biosCall(I2C, OP_START, 0) returned 1",
                                        "biosCall(I2C, OP_STOP, 0) returned 1"}),
              Lines());
    EXPECT_TRUE(panics.Texts().empty());
    // The unit process is ended together with its unit, so its name can no longer be found.
    EXPECT_EQ(0, PidOf("I2C0"));
}

// A driver whose chosen step of Init fails.
class FailingI2CDriver : public I2CDriver
{
public:
    explicit FailingI2CDriver(int failing) : failing(failing) {}
    int32_t DriverInit() override { return step(0, I2CDriver::DriverInit()); }
    int32_t OpenUnit(uint32_t unit, uint32_t openWord, Peripheral* peripheral, uint32_t furtherWord,
                     bool wait) override
    {
        return step(1, I2CDriver::OpenUnit(unit, openWord, peripheral, furtherWord, wait));
    }
    int32_t StartUnit(uint32_t unit, bool wait) override { return step(2, I2CDriver::StartUnit(unit, wait)); }

    std::vector<int> steps;

private:
    // Notes the step after the real operation has run and replaces just its result, so the driver
    // underneath is in fact opened and started, and its destructor can stop it without a panic.
    int32_t step(int number, int32_t result)
    {
        steps.push_back(number);
        return number == failing ? 0 : result;
    }
    int failing;
};

TEST_F(I2CDriverTest, EveryFailedInitStepPanicsAndTheNextStepRunsAllTheSame)
{
    const struct
    {
        int failing;
        const char* text;
    } cases[] = {
        {0, "I2C: Init() failed "},
        {1, "I2C OpenUnit failed."},
        {2, "RealTimeClock: I2C StartUnit failed."},
    };
    for (const auto& c : cases)
    {
        // A new recorder per case keeps the panic of one step apart from those of the others.
        PanicRecorder panics;
        InBlock([&] {
            FailingI2CDriver driver(c.failing);
            driver.Init();
            // Init has no early return: with a panic that returns, a failure in step 0 does not
            // keep steps 1 and 2 from running.
            EXPECT_EQ((std::vector<int>{0, 1, 2}), driver.steps);
        });
        EXPECT_EQ(std::vector<std::string>{c.text}, panics.Texts()) << c.failing;
    }
}

// A plain thread has no pid, so submit refuses its waiting calls with 0. The three steps of Init
// and the stop in the destructor therefore panic one after the other.
TEST_F(I2CDriverTest, AThreadThatIsNoProcessCannotInitNorCloseTheBus)
{
    PanicRecorder panics;
    InBlock([] {
        auto driver = std::make_unique<I2CDriver>();
        std::thread foreign([&] {
            driver->Init();
            // The driver is destroyed inside the thread too, for the close would succeed from the
            // process of the block.
            driver.reset();
        });
        foreign.join();
    });
    EXPECT_EQ((std::vector<std::string>{"I2C: Init() failed ", "I2C OpenUnit failed.",
                                        "RealTimeClock: I2C StartUnit failed.",
                                        "RealTimeClock: I2C CloseUnit failed."}),
              panics.Texts());
}

TEST_F(I2CDriverTest, TransfersGoToTheDriverWithTheDeviceAndRegisterInOneWord)
{
    const struct
    {
        uint32_t device;
        uint8_t reg;
        // The address moves up by 25 bits and the register is added: 1 gives 0x02000000, and 127
        // with register 255 gives 0xFE0000FF, the largest word.
        uint32_t word;
    } cases[] = {
        {0, 0, 0x00000000u},      {1, 0, 0x02000000u},      {0, 255, 0x000000FFu},
        {104, 0x0F, 0xD000000Fu}, {127, 255, 0xFE0000FFu},
    };
    InBlock([&] {
        I2CTestDriver driver;
        // Calls go through I2CDriver, whose Read and Write take a device and a register, while the
        // test driver records the resulting word.
        I2CDriver& i2c = driver;
        for (const auto& c : cases)
        {
            uint8_t bytes[2] = {7, 8};
            uint32_t length = 2;
            // The write uses unit 3 and the read unit 0, which shows that the unit is passed on
            // and not fixed to the bus unit.
            EXPECT_EQ(1, i2c.Write(c.device, c.reg, bytes, &length, 3));
            EXPECT_EQ(1, i2c.Read(c.device, c.reg, bytes, &length, 0));
            EXPECT_EQ(2u, length);
        }
        const std::vector<I2CTestDriver::Transfer> transfers = driver.Transfers();
        // Stops the body here if a transfer is missing, since the loop below indexes two records
        // per case: the write at 2 * index and the read right after it.
        ASSERT_EQ(2 * std::size(cases), transfers.size());
        for (size_t index = 0; index < std::size(cases); ++index)
        {
            const I2CTestDriver::Transfer& written = transfers[2 * index];
            const I2CTestDriver::Transfer& read = transfers[2 * index + 1];
            EXPECT_TRUE(written.write);
            EXPECT_EQ(3u, written.unit);
            EXPECT_EQ(cases[index].word, written.word) << cases[index].device;
            EXPECT_EQ((std::vector<uint8_t>{7, 8}), written.bytes);
            EXPECT_TRUE(written.wait);
            EXPECT_FALSE(read.write);
            EXPECT_EQ(0u, read.unit);
            EXPECT_EQ(cases[index].word, read.word) << cases[index].device;
            EXPECT_TRUE(read.wait);
        }
    });
}

TEST_F(I2CDriverTest, ADeviceAddressAbove127IsRefused)
{
    InBlock([] {
        I2CTestDriver driver;
        I2CDriver& i2c = driver;
        uint8_t byte = 0;
        uint32_t length = 1;
        // 128 is the first address that needs an eighth bit; shifted by 25 it would wrap to 0 and
        // look like device 0.
        EXPECT_EQ(0, i2c.Write(128, 0, &byte, &length, 0));
        EXPECT_EQ(0, i2c.Read(255, 1, &byte, &length, 0));
        // A refused call leaves the caller's length as it was and hands nothing to the driver.
        EXPECT_EQ(1u, length);
        EXPECT_TRUE(driver.Transfers().empty());
    });
}

TEST_F(I2CDriverTest, TheCommandsTransferOnTheBusUnitAndAnswerTheBytesRead)
{
    const struct
    {
        int32_t token;
        std::vector<std::vector<int32_t>> arguments;
        // A negative value answers the length asked for; otherwise it is the length reported back,
        // so 31 asked for and 2 answered shows two bytes, and 0 answered gives an empty text.
        int32_t readLength;
        int32_t ack;
        bool write;
        std::vector<uint8_t> bytes;  // written, or as many as asked for
        std::vector<std::string> strings;
    } cases[] = {
        {I2CDriver::TOKEN_WRITE, {{80}, {16}, {1, 2, 255}}, -1, 1, true, {1, 2, 255}, {}},
        {I2CDriver::TOKEN_WRITE, {{0}, {0}, {9}}, -1, 1, true, {9}, {}},
        {I2CDriver::TOKEN_READ, {{80}, {16}}, -1, 1, false, {0}, {"3/0:a0 "}},
        {I2CDriver::TOKEN_READ, {{80}, {16}, {3}}, -1, 1, false, {0, 0, 0}, {"3/0:a0 a1 a2 "}},
        {I2CDriver::TOKEN_READ, {{80}, {16}, {31}}, 2, 1, false, std::vector<uint8_t>(31), {"3/0:a0 a1 "}},
        {I2CDriver::TOKEN_READ, {{80}, {16}, {2}}, 0, 1, false, {0, 0}, {"3/0:"}},
    };
    for (const auto& c : cases)
    {
        InBlock([&] {
            I2CTestDriver driver;
            driver.readLength = c.readLength;
            TestCommand command(c.token, c.arguments);
            I2CDriver::HandleCommand(command);
            EXPECT_EQ(c.ack, command.ack);
            EXPECT_EQ(c.strings, command.strings);
            const std::vector<I2CTestDriver::Transfer> transfers = driver.Transfers();
            ASSERT_EQ(1u, transfers.size());
            EXPECT_EQ(c.write, transfers[0].write);
            EXPECT_EQ(I2CDriver::BUS_UNIT, transfers[0].unit);
            // Device 80 and register 16, for example, give 0xA0000010.
            EXPECT_EQ((static_cast<uint32_t>(c.arguments[0][0]) << 25) + static_cast<uint32_t>(c.arguments[1][0]),
                      transfers[0].word);
            // For a read these are the bytes of the buffer as handed over, all zero and as many as
            // asked for, not those the driver then fills in.
            EXPECT_EQ(c.bytes, transfers[0].bytes);
        });
    }
}

namespace
{
// Leaves non-zero bytes on the stack below the caller, where a later call's locals will lie.
[[gnu::noinline]] void DirtyTheStack()
{
    volatile uint8_t junk[4096];
    for (uint8_t& byte : const_cast<uint8_t(&)[4096]>(junk))
        byte = 0xEE;
}
}  // namespace

TEST_F(I2CDriverTest, AReadThatDeliversFewerBytesThanAskedShowsZerosForTheRest)
{
    const struct
    {
        int32_t count;
        // How many bytes the driver really fills; with 2 of 5 the text is "a0 a1 00 00 00 ".
        int32_t fillLength;
        int32_t readLength;  // the length the driver answers; negative: the length asked for
        std::string text;
    } cases[] = {
        {5, 2, -1, "3/0:a0 a1 00 00 00 "},
        {31, 0, -1, [] {
             std::string text = "3/0:";
             for (int index = 0; index < 31; ++index)
                 text += "00 ";
             return text;
         }()},
        // A driver that answers more bytes than were asked for shows only those asked for.
        {3, 1, 40, "3/0:a0 00 00 "},
    };
    for (const auto& c : cases)
    {
        InBlock([&] {
            I2CTestDriver driver;
            driver.fillLength = c.fillLength;
            driver.readLength = c.readLength;
            TestCommand command(I2CDriver::TOKEN_READ, {{80}, {16}, {c.count}});
            // Comes directly before the command, so that a read buffer left unset would be likely
            // to show ee where 00 is expected.
            DirtyTheStack();
            I2CDriver::HandleCommand(command);
            EXPECT_EQ(std::vector<std::string>{c.text}, command.strings) << c.count;
            // The driver was handed a zeroed buffer of the count's size.
            const std::vector<I2CTestDriver::Transfer> transfers = driver.Transfers();
            ASSERT_EQ(1u, transfers.size());
            EXPECT_EQ(std::vector<uint8_t>(static_cast<size_t>(c.count)), transfers[0].bytes) << c.count;
        });
    }
}

TEST_F(I2CDriverTest, AReadWithoutCountOnTheBiosAnswersOneByteAsTwoDigitsAndABlank)
{
    InBlock([] {
        I2CDriver driver;
        driver.Init();
        // With two arguments the count falls back to 1, and the byte that the bios leaves at zero
        // is shown as "00 ".
        TestCommand command(I2CDriver::TOKEN_READ, {{104}, {0}});
        I2CDriver::HandleCommand(command);
        EXPECT_EQ(1, command.ack);
        EXPECT_EQ(std::vector<std::string>{"3/0:00 "}, command.strings);
    });
}

TEST_F(I2CDriverTest, OtherTokensAreNotAcknowledgedAndMoveNothing)
{
    PanicRecorder panics;
    InBlock([] {
        I2CTestDriver driver;
        // Tries 0 and the neighbours just outside the two command tokens, to catch a test for a
        // range that is too wide.
        for (int32_t token : {0, I2CDriver::TOKEN_WRITE - 1, I2CDriver::TOKEN_READ + 1})
        {
            TestCommand command(token, {{80}, {16}, {1}});
            I2CDriver::HandleCommand(command);
            EXPECT_EQ(0, command.ack) << token;
            EXPECT_TRUE(command.strings.empty());
        }
        EXPECT_TRUE(driver.Transfers().empty());
    });
    // Without a driver a command is acknowledged, but nothing can move.
    TestCommand command(I2CDriver::TOKEN_READ, {{80}, {16}});
    I2CDriver::HandleCommand(command);
    EXPECT_EQ(1, command.ack);
    EXPECT_TRUE(command.strings.empty());
    EXPECT_EQ(std::vector<std::string>{"no instance of I2CDriver"}, panics.Texts());
}

TEST_F(I2CDriverTest, RegisterCommandsHandsBothRowsToTheParser)
{
    InBlock([] {
        I2CDriver driver;
        // Without an installed registrar function the registration reports false; with RecordRows
        // in place it passes on that function's true.
        EXPECT_FALSE(driver.RegisterCommands());
        CommandRegistrar::Install(&RecordRows);
        EXPECT_TRUE(driver.RegisterCommands());
        // Taken out again, so that later tests do not register into this list.
        CommandRegistrar::Install(nullptr);
    });
    // The checks below index both rows, so the test ends here if the count is wrong.
    ASSERT_EQ(2u, registeredRows.size());
    EXPECT_STREQ("~I2C <inout:Int_0_127><inout:Int_0_255><inout:Int_0_255...>", registeredRows[0].syntax);
    EXPECT_STREQ("~I2C? <inout:Int_0_127><inout:Int_0_255>[<inout:Int_1_31>] <out:String_255>",
                 registeredRows[1].syntax);
    EXPECT_EQ(I2CDriver::TOKEN_WRITE, registeredRows[0].token);
    EXPECT_EQ(I2CDriver::TOKEN_READ, registeredRows[1].token);
    for (const CommandRegistrar::Row& row : registeredRows)
    {
        EXPECT_STREQ("NULL", row.ownerProcessName);
        EXPECT_EQ(&I2CDriver::HandleCommand, row.handler);
        EXPECT_EQ(0x400u, row.occupyClassMask);
    }
}

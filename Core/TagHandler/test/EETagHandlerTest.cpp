/*
 * Tests EEPROM tags from the client's call down to the tag file. Clients register tags with the
 * EETagHandler of their block and use them through TagAccess on the pid of a TagCore; the
 * simulated drivers keep each tag in a file that the tests read, change or delete on the host.
 * Most calls return before their job is done, so the tests wait for a status before they look at a
 * file. Calls run inside the block through InBlock, because the block is part of a tag's identity.
 */
#include "EETagHandler.h"
#include "FileSystem.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "SignalHandle.h"
#include "TagAccess.h"
#include "TagCore.h"
#include "TagWriteSig.h"
#include "TraceTestSupport.h"
#include "VersionInfo.h"
#include "VersionInfoImplementationLocal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t STATUS_ACTIVE = 1;
constexpr int32_t STATUS_ERROR = 4;

// The version information of a block whose core reports the given version text.
class CoreVersion final : public VersionInfoImplementationLocal
{
public:
    explicit CoreVersion(std::string text) : VersionInfoImplementationLocal(false), text(std::move(text)) {}
    std::string GetCoreVersionText() const override { return text; }

private:
    std::string text;
};

// A core with the tag processes and EEPROM tags registered from the block "EETagBlock" (directory
// "EEDir"): the files of the simulated drivers are checked on the host.
class EETagHandlerTest : public ::testing::Test
{
protected:
    ~EETagHandlerTest() override
    {
        // The core was created for the block, so it is ended here by hand, before the block is
        // killed and not later with the members.
        tags.reset();
        OSUtil::KillBlock(block);
    }

    void InBlock(const std::function<void()>& body)
    {
        // The body may use the caller's local variables by reference, as this waits until the
        // process has finished.
        FunctionProcess process("EETagClient", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
    }
    void Register(const char* name, int32_t type, bool local = true)
    {
        InBlock([&] { EETagHandler::Instance()->RegisterTag(name, type, 0, local); });
        // RegisterTag gives no result to check; the tag is usable once its status is Inactive, so
        // later calls do not run ahead of the registration.
        EXPECT_TRUE(WaitUntil([&] { return Status(name) == EETagHandler::STATUS_INACTIVE; }));
    }
    int32_t Status(const std::string& name)
    {
        int32_t status = -1;
        InBlock([&] { status = TagAccess::GetStatus(pid(), name); });
        return status;
    }
    // Activates the tag and waits until it is Ready.
    void Activate(const std::string& name)
    {
        InBlock([&] {
            EXPECT_EQ(0, TagAccess::Activate(pid(), name));
            EXPECT_EQ(0, TagAccess::WaitForReady(pid(), name, 10000));
        });
    }
    // Returns the result of setting the field, which says only that the change was accepted. The
    // wait for Ready afterwards covers the write to the tag.
    int32_t SetAndWait(const std::string& name, const char* key, uint32_t value)
    {
        int32_t result = -1;
        InBlock([&] {
            result = TagAccess::SetFieldU32(pid(), name, key, value);
            EXPECT_EQ(0, TagAccess::WaitForReady(pid(), name, 10000));
        });
        return result;
    }
    static std::string HostFile(const std::string& name)
    {
        return FileSystem::FullPath(FileSystem::RAM, std::string("EEDir_") + name + ".eetag");
    }
    static std::vector<uint8_t> File(const std::string& name)
    {
        std::ifstream in(HostFile(name), std::ios::binary);
        // A file that does not exist gives an empty vector, which then fails a comparison of size
        // or contents.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(HostFile(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    int32_t pid() const { return tags->Pid(); }

    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("EETagBlock", 0, "EEDir", true);
    // Needs the block and is therefore declared after it. It is a pointer so that the destructor
    // above can choose when the core ends.
    std::unique_ptr<TagCore> tags = std::make_unique<TagCore>(block);
};
}  // namespace

TEST_F(EETagHandlerTest, ANewTagIsABlankFileAndItsFieldsAreStoredThereAndReadBack)
{
    Register("Pump", 1);
    Activate("Pump");
    EXPECT_EQ(std::vector<uint8_t>(128, 0xFF), File("Pump"));
    // The first field set on a blank tag also writes the header, which is why the file starts with
    // AB CD AB CD afterwards.
    EXPECT_EQ(0, SetAndWait("Pump", "PP", 0x12345678));
    const std::vector<uint8_t> written = File("Pump");
    ASSERT_EQ(128u, written.size());
    EXPECT_EQ((std::vector<uint8_t>{0xAB, 0xCD, 0xAB, 0xCD}), std::vector<uint8_t>(written.begin(), written.begin() + 4));
    InBlock([&] {
        EXPECT_EQ(0, TagAccess::Deactivate(pid(), "Pump"));
        EXPECT_TRUE(WaitUntil([&] { return TagAccess::GetStatus(pid(), "Pump") == EETagHandler::STATUS_INACTIVE; }));
    });
    // Activating again reads the tag from its file, so the value below has made the whole way
    // there and back.
    Activate("Pump");
    InBlock([&] {
        uint32_t value = 0;
        EXPECT_EQ(0, TagAccess::GetFieldU32(pid(), "Pump", "PP", value));
        EXPECT_EQ(0x12345678u, value);
    });
    EXPECT_EQ(written, File("Pump")) << "an activation never changes an existing file";
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(EETagHandlerTest, AWriteLeavesTheBlocksItDoesNotChange)
{
    Register("Pump", 1);
    Activate("Pump");
    // Gives the file its header and a first value, so that the writes after the mark change a tag
    // that is already formatted.
    EXPECT_EQ(0, SetAndWait("Pump", "PP", 1));
    // A mark in the last block, which holds no user data: the writes that follow never send it.
    std::vector<uint8_t> marked = File("Pump");
    marked[127] = 0x5A;
    // Goes past the handler straight into the file. A handler that sent the whole image would put
    // the old 0xFF back over the mark.
    WriteFile("Pump", marked);
    EXPECT_EQ(0, SetAndWait("Pump", "PP", 2));
    // The same value a second time, a write in which nothing differs.
    EXPECT_EQ(0, SetAndWait("Pump", "PP", 2));
    const std::vector<uint8_t> after = File("Pump");
    ASSERT_EQ(128u, after.size());
    EXPECT_EQ(0x5A, after[127]);
    // The mark alone would also survive if nothing were written; this shows that the change to 2
    // did reach the file.
    EXPECT_NE(marked, after);
}

TEST_F(EETagHandlerTest, TheInitDataBecomeTheContentsOfANewTag)
{
    Register("Valve", 4);
    const uint8_t contents[] = {1, 2, 3};
    // Has to come before the activation, which creates the file and uses the init data for it.
    InBlock([&] { EETagHandler::Instance()->SetInitData("Valve", contents, sizeof contents); });
    Activate("Valve");
    const std::vector<uint8_t> file = File("Valve");
    ASSERT_EQ(2048u, file.size());
    // Byte 10 is the low byte of the length, as in a tag of type 1, but the header of type 4 takes
    // 16 bytes and not 32, so the contents start at 16.
    EXPECT_EQ(3, file[10]);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), std::vector<uint8_t>(file.begin() + 16, file.begin() + 19));
}

TEST_F(EETagHandlerTest, ALostFileIsAnErrorThatOnlyADeactivationClears)
{
    Register("Pump", 1);
    Activate("Pump");
    std::filesystem::remove(HostFile("Pump"));
    InBlock([&] {
        // Setting the field succeeds although the file is gone, as the write runs later as a job.
        // Its failure shows up as the status Error.
        EXPECT_EQ(0, TagAccess::SetFieldU32(pid(), "Pump", "PP", 5));
        EXPECT_TRUE(WaitUntil([&] { return TagAccess::GetStatus(pid(), "Pump") == STATUS_ERROR; }));
        // In the state Error an activation is refused with 618; the tag has to be deactivated
        // first.
        EXPECT_EQ(618, TagAccess::Activate(pid(), "Pump"));
        EXPECT_EQ(0, TagAccess::Deactivate(pid(), "Pump"));
        // No wait is needed here: the deactivation of a tag in Error takes effect at once, without
        // a job to a driver.
        EXPECT_EQ(EETagHandler::STATUS_INACTIVE, TagAccess::GetStatus(pid(), "Pump"));
    });
    EXPECT_FALSE(std::filesystem::exists(HostFile("Pump"))) << "a deactivation sends no job";
    Activate("Pump");
    // The new file is blank, so the field value that could not be written has not come back
    // either.
    EXPECT_EQ(std::vector<uint8_t>(128, 0xFF), File("Pump"));
}

TEST_F(EETagHandlerTest, TwoBlocksWithOneTagNameHaveTwoFiles)
{
    const int32_t other = OSUtil::CreateBlock("EETagOther", 0, "OtherDir", true);
    // Registers from a process of the other block. The call names no block, so the caller's block
    // is what sets this tag apart from the "Pump" registered next.
    FunctionProcess registrar("EETagOtherClient", [] { EETagHandler::Instance()->RegisterTag("Pump", 1, 0, true); },
                              other);
    EXPECT_TRUE(WaitUntil([&] { return registrar.Finished(); }));
    Register("Pump", 1);
    Activate("Pump");
    FunctionProcess activator("EETagOtherClient", [&] {
        EXPECT_EQ(0, TagAccess::Activate(pid(), "Pump"));
        EXPECT_EQ(0, TagAccess::WaitForReady(pid(), "Pump", 10000));
    }, other);
    EXPECT_TRUE(WaitUntil([&] { return activator.Finished(); }));
    EXPECT_TRUE(std::filesystem::exists(HostFile("Pump")));
    // The directory of the block starts the file name: OtherDir_Pump.eetag next to
    // EEDir_Pump.eetag.
    EXPECT_TRUE(std::filesystem::exists(FileSystem::FullPath(FileSystem::RAM, "OtherDir_Pump.eetag")));
    OSUtil::KillBlock(other);
}

TEST_F(EETagHandlerTest, ALocalTagAfterTheDriversInitPhase4IsFatal)
{
    // Ends the phase in which the drivers take local tags; the same registration succeeds in the
    // tests above, which do not call this.
    tags->Finish();
    InBlock([] { EETagHandler::Instance()->RegisterTag("Late", 1, 0, true); });
    EXPECT_EQ(std::vector<std::string>{"EETagDriverBase, tag registered too late -or- tag not local!"}, panics.Texts());
    // The tag was turned away and not merely reported, so its status is that of an unknown tag.
    EXPECT_EQ(EETagHandler::STATUS_INVALID, Status("Late"));
    InBlock([] {
        EETagHandler* handler = EETagHandler::Instance();
        // Slave tags may still be registered at this point but have rules of their own: type 3 is
        // not allowed, and a name of 10 characters does not fit the nine bytes the slave message
        // has for it.
        handler->RegisterTag("Slave", 3, 0, false);
        handler->RegisterTag("Slave12345", 1, 0, false);
    });
    // The recorder keeps the earlier text, so the list now holds all three in order.
    EXPECT_EQ((std::vector<std::string>{"EETagDriverBase, tag registered too late -or- tag not local!",
                                        "EETagHandler: invalid slave eeprom type", "EETagHandler: tag name too long"}),
              panics.Texts());
}

TEST_F(EETagHandlerTest, ASlaveTagIsServedThroughTheProxyOnlyFromTheFirstRevisionThatKnowsIt)
{
    const struct
    {
        // 001.03 is the first revision that is served and 001.02 is not; an empty text counts as
        // not served. In the texts with two revisions the first, 009.01, would pass in both cases,
        // so the results show that the second one decides.
        const char* version;
        bool served;
    } cases[] = {{"PELKO  001.02 ", false}, {"", false}, {"PELKO  001.03 ", true}, {"PELKO  002.00 ", true},
                 // A hosted slave's text, the revision it announced: its core's revision is the second.
                 {"009.01-001.02", false}, {"009.01-001.03", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        // The rounds share the tag name, so a file from an earlier round would spoil the check
        // that an unserved tag has none.
        std::filesystem::remove(HostFile("Remote"));
        // Stays in use by VersionInfo until RemoveImplementation returns it at the end of the
        // round, where it is deleted.
        auto* version = new CoreVersion(c.version);
        InBlock([&] {
            ASSERT_TRUE(VersionInfo::AddImplementation(version, 2));
            EETagHandler::Instance()->RegisterTag("Remote", 1, 0, false);
        });
        EXPECT_TRUE(WaitUntil([&] { return Status("Remote") == EETagHandler::STATUS_INACTIVE; }));
        // The activation is accepted in both cases; whether the slave can serve the tag shows in
        // what happens afterwards.
        InBlock([&] { EXPECT_EQ(0, TagAccess::Activate(pid(), "Remote")); });
        if (c.served)
        {
            InBlock([&] { EXPECT_EQ(0, TagAccess::WaitForReady(pid(), "Remote", 10000)); });
            EXPECT_EQ(0, SetAndWait("Remote", "PP", 77));
            InBlock([&] {
                EXPECT_EQ(0, TagAccess::Deactivate(pid(), "Remote"));
                EXPECT_TRUE(WaitUntil([&] { return TagAccess::GetStatus(pid(), "Remote") == 0; }));
            });
            // Reads the tag again through the proxy, so the 77 below comes from the file and not
            // from what the core held before.
            Activate("Remote");
            InBlock([&] {
                uint32_t value = 0;
                EXPECT_EQ(0, TagAccess::GetFieldU32(pid(), "Remote", "PP", value));
                EXPECT_EQ(77u, value);
            });
        }
        else
        {
            // Without a driver to serve it the tag does not get beyond Active, and no error is
            // reported.
            EXPECT_EQ(STATUS_ACTIVE, Status("Remote"));
            EXPECT_FALSE(std::filesystem::exists(HostFile("Remote")));
        }
        InBlock([&] {
            EETagHandler::Instance()->UnregisterTag("Remote");
            // The tag has to be gone before the version object is deleted and before the next
            // round registers the same name with another version.
            EXPECT_TRUE(WaitUntil([&] { return TagAccess::GetStatus(pid(), "Remote") == EETagHandler::STATUS_INVALID; }));
            delete VersionInfo::RemoveImplementation();
        });
    }
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(EETagHandlerTest, ATagRemovedWhileItsJobIsOutGoesWhenTheJobIsBack)
{
    Register("Pump", 6);
    Register("Other", 1);
    InBlock([&] {
        // Both calls come from one body without a wait between them, so the tag is removed while
        // its activation is still under way.
        EXPECT_EQ(0, TagAccess::Activate(pid(), "Pump"));
        EETagHandler::Instance()->UnregisterTag("Pump");
    });
    // The handler goes on serving the next tag.
    Activate("Other");
    // No polling is needed: jobs run one at a time, so "Pump" had its turn before "Other" could
    // become Ready.
    EXPECT_EQ(EETagHandler::STATUS_INVALID, Status("Pump"));
    EXPECT_TRUE(panics.Texts().empty());
}

namespace
{
// The lines of the scope "TagEeprom" that the block's output got, without the file and line prefix.
std::vector<std::string> EepromLines(TraceBlockOutput& output, size_t count)
{
    std::vector<std::string> lines;
    EXPECT_TRUE(WaitUntil([&] {
        // Each try reads the whole output again, so the lines of the try before have to go first.
        // If too few lines come in time, the caller still gets those found and its comparison
        // shows the difference.
        lines.clear();
        for (const std::string& line : output.Lines())
            if (const size_t at = line.find("TagEeprom, "); at != std::string::npos)
                lines.push_back(line.substr(at));
        return lines.size() >= count;
    }));
    return lines;
}
}  // namespace

// Checks the order of the jobs by their trace lines. It has its own block and does without the
// fixture, as the trace scope has to be set up in the block before the tag core starts there.
TEST(EETagHandlerTraceTest, JobsRunOneAtATimeAndTheSearchRestartsAtTheTagJustServed)
{
    TraceServerFixture server;
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("EETagTraceBlock", 0, "", true);
    {
        TraceBlockOutput output(block, "EETagTraceBlock");
        output.Run([] {
            TraceServer::ExecuteCommand("set TagEeprom stream");
            TraceServer::ExecuteCommand("set TagEeprom level 1");
        });
        TagCore tags(block);
        const int32_t pid = tags.Pid();
        const std::string b = " (" + std::to_string(block) + ")";
        output.Run([&] {
            for (const char* name : {"T1", "T2", "T3"})
                EETagHandler::Instance()->RegisterTag(name, 1, 0, true);
            // The registrations are handled in the order they were sent, so the last tag being
            // Inactive means all three are.
            EXPECT_TRUE(WaitUntil([&] { return TagAccess::GetStatus(pid, "T3") == EETagHandler::STATUS_INACTIVE; }));
        });
        // Drops what the registrations traced, so that the expected list can start with the first
        // activation.
        output.output.Clear();
        output.Run([&] {
            // The three activations are sent without waiting in between, so T2 and T3 are already
            // due while T1 is being served.
            for (const char* name : {"T1", "T2", "T3"})
                EXPECT_EQ(0, TagAccess::Activate(pid, name));
        });
        std::vector<std::string> expected;
        for (const char* name : {"T1", "T2", "T3"})
        {
            const std::string tag = std::string(", tag = ") + name + b;
            // After its ACT a tag is due again for its READ. The search starts at that same tag,
            // so T1 gets both before T2 gets its ACT; a search from the next tag would give three
            // ACT lines in a row. The new files are blank, hence 0 bytes used.
            expected.insert(expected.end(), {"TagEeprom, ACT" + tag, "TagEeprom, end ACT" + tag, "TagEeprom, READ" + tag,
                                             "TagEeprom, end READ" + tag + ", num bytes used = 0"});
        }
        // Twelve lines, four for each tag. The comparison is exact, so an additional or
        // overlapping job would fail it too.
        EXPECT_EQ(expected, EepromLines(output, expected.size()));

        // A write of what the tag holds sends no job.
        output.output.Clear();
        output.Run([&] {
            for (int i = 0; i < 2; ++i)
            {
                SigBase* write = new TagWriteSig(block, "T1");
                // The call returns once the handler has sent the signal back, so the result can be
                // read from the same object, which is then freed here.
                ASSERT_EQ(OSUtil::SYNC_RETURNED,
                          OSUtil::SendSynchronousSignal(write, EETagHandler::Instance()->GetPid(), nullptr, -1));
                EXPECT_EQ(0, signalCast<TagWriteSig>(write)->getResult());
                write->free();
                // The second write must not start before the first one has ended, or there would
                // be no settled contents to compare with.
                EXPECT_TRUE(WaitUntil([&] { return TagAccess::GetStatus(pid, "T1") == EETagHandler::STATUS_READY; }));
            }
        });
        const std::string tag = ", tag = T1" + b;
        // The first write finds a blank tag and has something to send. The second finds what the
        // first one stored and ends with "no change".
        EXPECT_EQ((std::vector<std::string>{"TagEeprom, WRITE" + tag, "TagEeprom, end WRITE" + tag,
                                            "TagEeprom, WRITE" + tag, "TagEeprom, end WRITE" + tag + ", no change"}),
                  EepromLines(output, 4));
    }
    // The inner scope has already ended the core and the trace output, which both belong to this
    // block.
    OSUtil::KillBlock(block);
    EXPECT_TRUE(panics.Texts().empty());
}

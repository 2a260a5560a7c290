/*
 * Runs a theta motor in a test cell and checks which drive object it holds after start-up, after a
 * name is set or cleared, and after a restart. Each choice is followed from the name through the
 * motor's container to the drive parameters in use, with the motor-data log showing the path
 * taken. A persisted choice has to be in the registry before INIT phase 3, since that phase
 * restores it. Name jobs are sent after the motor has been activated.
 */
#include "MotorTestSupport.h"

#include "CARegEntry.h"
#include "CARegistry.h"
#include "CAVariant.h"
#include "ODFObject_PelkoThetaDrive.h"
#include "ODF_DBVolume.h"
#include "ODF_Device.h"
#include "ODF_LocalObjectContainer.h"
#include "PanicRecorder.h"
#include "RegistryEntries.h"

#include <algorithm>

namespace
{
// A robot motor with a drive-object container of theta drives but no default object (at the register
// blocks of a free axis).
class ContainerMotor : public PelkoBLDCMotor
{
public:
    ContainerMotor()
        : PelkoBLDCMotor(6, 7, "HOLDER", 0x40021000, 0x40022000, 0, MotorCell::PERIOD_MS, 546),
          container("Holder", ODFObject_PelkoThetaDrive::classId(), nullptr, false)
    {
        // Done in the body because the container is a member and so is built only after the base
        // constructor has ended. The empty second argument is the default's name: with none given,
        // clearing leaves the container empty instead of loading a fallback.
        setDriveObjectContainer(&container, "");
    }
    void onModuleSetup() override {}

    ODF_LocalObjectContainer container;
};

// The theta drive's object the motor's container holds; default params without one.
DriveParams heldParams(const PelkoBLDCMotor& motor)
{
    // The cast yields null both for an empty container and for an object of another class, so
    // either case ends in default params. The motor must have a container, as its pointer is used
    // unchecked.
    const auto* object = dynamic_cast<const ODFObject_PelkoDriveBase*>(motor.getDriveObjectContainer()->GetLocalObject());
    return object != nullptr ? object->params : DriveParams();
}

// The order matters: the first test expects strictly rising object numbers along this list and
// pairs it by index with its table of expected values.
const char* const DEFAULT_NAMES[] = {"ThetaDrivePP_R2", "ThetaDrivePP_R1", "ThetaDriveLP2_50", "ThetaDriveLP2_25"};

// The core name of the cell's block, under which its settings are kept.
std::string coreOf(MotorCell& cell)
{
    std::string core;
    // Asked from inside the cell, because the registry answers with the core of whoever calls.
    cell.Run([&] { core = CARegistry::CallerCoreName(); });
    return core;
}

// The persisted value of the theta container for a core while it lives.
class PersistedThetaDrive
{
public:
    // Writes an object with the single member KeyName. To have an effect on a cell it must be
    // built before that cell's RunPhase3.
    PersistedThetaDrive(const std::string& core, const std::string& nameKey) : core(core)
    {
        CAVariant value(VARIANT_OBJECT);
        value["KeyName"] = CAVariant(nameKey);
        RegistryEntries::ROBOT_ThetaDriveParams.SetForCore(value, core);
    }
    // Puts back the entry's default, not the value found at construction, so that a later test on
    // the same core starts without a chosen drive.
    ~PersistedThetaDrive()
    {
        RegistryEntries::ROBOT_ThetaDriveParams.SetForCore(RegistryEntries::ROBOT_ThetaDriveParams.GetDefault(), core);
    }
    // Gives an empty string both when the value is no object and when it has no KeyName.
    std::string Stored() const
    {
        const CAVariant value = RegistryEntries::ROBOT_ThetaDriveParams.GetForCore(core);
        return value.IsObject() && value.HasMember("KeyName") ? value.Find("KeyName").GetString() : "";
    }

private:
    std::string core;
};
}  // namespace

TEST(DriveObjectTest, TheDefaultObjectsAreDefinedOnceInTheirOrder)
{
    PanicRecorder panics;
    MotorCell cell;
    // A second theta motor passing INIT phase 2 defines nothing again (a second type registration panics).
    cell.Run([&] {
        ThetaMotor second(5, "THETA2", 0x40021000, 0x40022000, 0, MotorCell::PERIOD_MS);
        second.initPhase2(nullptr);
    });
    // Jobs run once the motor's tag has been read.
    cell.Activate(*cell.theta);
    std::vector<uint32_t> numbers;
    for (const char* name : DEFAULT_NAMES)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(cell.Job(*cell.theta, BLDCMotorAction::DRIVEOBJECTNAME_SET, name).reply, 0);
        // Read straight after each set, since the container's identity is that of the object it
        // holds at that moment.
        numbers.push_back(cell.theta->getDriveObjectContainer()->GetObjectIdentity().GetObjectNumber());
        EXPECT_EQ(cell.Job(*cell.theta, BLDCMotorAction::DRIVEOBJECTNAME_GET).driveObjectName, name);
    }
    // Sorted alone would accept equal numbers; together with the search for equal neighbours below
    // it proves that the numbers rise strictly.
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    // GoogleTest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();

    // Every object is in the hidden, locked volume of the defaults, with its values.
    ODF_Device* device = cell.factory->getDevice();
    int32_t reply = 0;
    const ODF_DBVolume* defaults = device->FindVolume("drivedefaultinvis", reply);
    // ASSERT leaves the test here, as the next lines dereference the pointer.
    ASSERT_NE(defaults, nullptr);
    // Comparing the four attributes as one vector makes a failure print them together.
    EXPECT_EQ((std::vector<int32_t>{defaults->priority(), defaults->visible(), defaults->externalWrite(),
                                    defaults->isLockedWhenClosed()}),
              (std::vector<int32_t>{1100, 0, 0, 1}));
    const ODF_DBVolume* restore = device->FindVolume("drivepersistrestore", reply);
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ((std::vector<int32_t>{restore->priority(), restore->visible(), restore->externalWrite(),
                                    restore->isLockedWhenClosed()}),
              (std::vector<int32_t>{0, 0, 0, 0}));
    // Same order as DEFAULT_NAMES; the loop below uses one index for both.
    const DriveParams expected[] = {
        DriveParams(3, 32.0, 1, 373.0, -13.0, 1.0, 2000, 2000, 315.0, 30.0, 600.0, 1.0),
        DriveParams(3, 50.0, -1, -14.8, 371.2, 1.0, 2500, 2500, 210.0, 30.0, 600.0, 1.2),
        DriveParams(2, 50.0, -1, -13.0, 373.0, 1.0, 1000, 1000, 210.0, 30.0, 600.0, 1.0),
        DriveParams(2, 25.0, -1, -13.0, 373.0, 1.0, 1000, 1000, 210.0, 30.0, 600.0, 1.0),
    };
    for (size_t i = 0; i < std::size(DEFAULT_NAMES); ++i)
    {
        SCOPED_TRACE(DEFAULT_NAMES[i]);
        // Null if the volume lacks the name or if the object has another type, so the check after
        // it covers both.
        const auto* object = dynamic_cast<const ODFObject_PelkoThetaDrive*>(defaults->FindByName(DEFAULT_NAMES[i]));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->params, expected[i]);
    }
}

TEST(DriveObjectTest, EverySelectionIsLoggedAsMotorData)
{
    MotorCell cell;
    cell.TraceScopes({"BLDCMotorDevice"});
    cell.RunPhase3();
    for (PelkoBLDCMotor* motor : cell.Motors())
        cell.Activate(*motor);
    // With no drive chosen beforehand, phase 3 creates the default object and then reports where
    // the parameters came from. These two entries are also the starting point that the cases below
    // count from.
    EXPECT_EQ(cell.MotorData(*cell.theta),
              (std::vector<std::string>{"0,ok,Motor-data: auto-create default,'[ThetaDrivePP_R1] -> [ThetaDrivePP_R1]',success",
                                        "0,ok,Motor-data: using registry,'[ThetaDrivePP_R1]',success"}));
    struct Case
    {
        const char* name;
        int32_t reply;
        const char* held;
        std::vector<std::string> events;
        DriveParams params;
        const char* trace;
    };
    const DriveParams builtIn = cell.theta->getDefaultDriveParams();
    // The cases run in order on one motor, each starting from what the last one left. The unknown
    // name empties the container and brings back the built-in params with reply 1; the empty name
    // after it then has to load ThetaDrivePP_R1 again.
    const Case cases[] = {
        {"ThetaDrivePP_R2", 0, "ThetaDrivePP_R2",
         {"0,ok,Motor-data: set,'[ThetaDrivePP_R2] -> [ThetaDrivePP_R2]',success",
          "0,ok,Motor-data: using registry,'[ThetaDrivePP_R2]',success"},
         DriveParams(3, 32.0, 1, 373.0, -13.0, 1.0, 2000, 2000, 315.0, 30.0, 600.0, 1.0),
         "BLDCDev (THETA): DriveObjectName='ThetaDrivePP_R2', result=0"},
        {"NoSuchDrive", 1, "",
         {"0,ok,Motor-data: set,'[NoSuchDrive]',failure", "0,ok,Motor-data: using default,'',success"}, builtIn,
         "BLDCDev (THETA): DriveObjectName='NoSuchDrive', result=1"},
        {"", 0, "ThetaDrivePP_R1",
         {"0,ok,Motor-data: clear to default,'[ThetaDrivePP_R1] -> [ThetaDrivePP_R1]',success",
          "0,ok,Motor-data: using registry,'[ThetaDrivePP_R1]',success"},
         DriveParams(3, 50.0, -1, -14.8, 371.2, 1.0, 2500, 2500, 210.0, 30.0, 600.0, 1.2),
         "BLDCDev (THETA): DriveObjectName='', result=0"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        // The log grows over the cases, so its length is kept to cut out what this case adds.
        const size_t before = cell.MotorData(*cell.theta).size();
        EXPECT_EQ(cell.Job(*cell.theta, BLDCMotorAction::DRIVEOBJECTNAME_SET, each.name).reply, each.reply);
        EXPECT_EQ(cell.Job(*cell.theta, BLDCMotorAction::DRIVEOBJECTNAME_GET).driveObjectName, each.held);
        const std::vector<std::string> events = cell.MotorData(*cell.theta);
        // The min keeps the start iterator within the vector if the log came back shorter than
        // before; the slice is then empty and the comparison fails in an orderly way.
        EXPECT_EQ(std::vector<std::string>(events.begin() + static_cast<long>(std::min(before, events.size())), events.end()),
                  each.events);
        EXPECT_EQ(cell.theta->getCurrentDriveParams(), each.params);
        // Waited for, as the trace line need not have arrived when the job returns.
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = cell.lines->Lines();
            return std::find(lines.begin(), lines.end(), each.trace) != lines.end();
        }));
    }
    // The axes without a container take no name and log nothing.
    for (PelkoBLDCMotor* motor : {static_cast<PelkoBLDCMotor*>(cell.y.get()), static_cast<PelkoBLDCMotor*>(cell.z.get())})
    {
        SCOPED_TRACE(motor->getName());
        // The reply is 0 although nothing is taken, so the empty name read back is what shows that
        // the call had no effect.
        EXPECT_EQ(cell.Job(*motor, BLDCMotorAction::DRIVEOBJECTNAME_SET, "ThetaDrivePP_R2").reply, 0);
        EXPECT_EQ(cell.Job(*motor, BLDCMotorAction::DRIVEOBJECTNAME_GET).driveObjectName, "");
        EXPECT_TRUE(cell.MotorData(*motor).empty());
        EXPECT_EQ(motor->getCurrentDriveParams(), DriveParams());
    }
}

TEST(DriveObjectTest, AnEmptyNameWithoutADefaultClearsTheObject)
{
    MotorCell cell;
    std::vector<int32_t> results;
    std::string held;
    cell.Run([&] {
        ContainerMotor motor;
        motor.initPhase2(nullptr);
        results.push_back(motor.setDriveObjectName("ThetaDriveLP2_50"));
        results.push_back(motor.setDriveObjectName(""));
        held = motor.getDriveObjectName();
    });
    // A clear loads nothing: the result of the last load stays.
    EXPECT_EQ(results, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(held, "");
    std::vector<std::string> events;
    // The motor has already gone with its block; its entries are still found under its name.
    for (const std::string& entry : cell.diag.entries("BLDCEVENT_HOLDER"))
        events.push_back(entry);
    // Even while an object is held, the entry after the set reads "using default", unlike theta's
    // "using registry".
    EXPECT_EQ(events, (std::vector<std::string>{"0,ok,Motor-data: set,'[ThetaDriveLP2_50] -> [ThetaDriveLP2_50]',success",
                                                "0,ok,Motor-data: using default,'',success",
                                                "0,ok,Motor-data: clear,'[ThetaDriveLP2_50] -> ',success",
                                                "0,ok,Motor-data: using default,'',success"}));
}

TEST(DriveObjectTest, APersistedObjectIsRestoredAndADeprecatedOneReplaced)
{
    struct Case
    {
        const char* persisted;
        const char* held;
        std::vector<std::string> events;
    };
    // Deprecated names are matched without regard to case: thetaDRIVE25 ends as ThetaDriveLP2_25
    // just as ThetaDrive25 does. A current name is restored with a single entry, and a name that
    // is neither current nor deprecated falls back to ThetaDrivePP_R1.
    const Case cases[] = {
        {"ThetaDrive25", "ThetaDriveLP2_25",
         {"0,ok,Motor-data: replace deprecated,'[ThetaDriveLP2_25] -> [ThetaDriveLP2_25]',success",
          "0,ok,Motor-data: using registry,'[ThetaDriveLP2_25]',success"}},
        {"thetaDRIVE25", "ThetaDriveLP2_25",
         {"0,ok,Motor-data: replace deprecated,'[ThetaDriveLP2_25] -> [ThetaDriveLP2_25]',success",
          "0,ok,Motor-data: using registry,'[ThetaDriveLP2_25]',success"}},
        {"THETADRIVE50", "ThetaDriveLP2_50",
         {"0,ok,Motor-data: replace deprecated,'[ThetaDriveLP2_50] -> [ThetaDriveLP2_50]',success",
          "0,ok,Motor-data: using registry,'[ThetaDriveLP2_50]',success"}},
        {"ThetaDrivePP_R2pre", "ThetaDrivePP_R2",
         {"0,ok,Motor-data: replace deprecated,'[ThetaDrivePP_R2] -> [ThetaDrivePP_R2]',success",
          "0,ok,Motor-data: using registry,'[ThetaDrivePP_R2]',success"}},
        {"ThetaDriveLP2_50", "ThetaDriveLP2_50", {"0,ok,Motor-data: using registry,'[ThetaDriveLP2_50]',success"}},
        {"ThetaDriveGone", "ThetaDrivePP_R1",
         {"0,ok,Motor-data: auto-create default,'[ThetaDrivePP_R1] -> [ThetaDrivePP_R1]',success",
          "0,ok,Motor-data: using registry,'[ThetaDrivePP_R1]',success"}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.persisted);
        // A new cell for each case, because the whole log is compared and the restore belongs to
        // start-up.
        MotorCell cell;
        PersistedThetaDrive persisted(coreOf(cell), each.persisted);
        cell.RunPhase3();
        EXPECT_EQ(cell.theta->getDriveObjectContainer()->GetObjectIdentity().GetNameKey(), each.held);
        EXPECT_EQ(cell.MotorData(*cell.theta), each.events);
        EXPECT_EQ(cell.theta->getCurrentDriveParams().gearratio, heldParams(*cell.theta).gearratio);
    }
}

TEST(DriveObjectTest, TheChosenObjectIsPersistedForTheNextStart)
{
    std::string core;
    // Declared outside the inner block so that the value survives the first cell, and before the
    // second cell so that the reset happens after that one is gone.
    std::unique_ptr<PersistedThetaDrive> persisted;
    {
        MotorCell cell;
        core = coreOf(cell);
        // Starts from another name, so that the value stored later can only come from the job.
        persisted = std::make_unique<PersistedThetaDrive>(core, "ThetaDrivePP_R1");
        cell.RunPhase3();
        cell.Activate(*cell.theta);
        EXPECT_EQ(cell.Job(*cell.theta, BLDCMotorAction::DRIVEOBJECTNAME_SET, "ThetaDriveLP2_25").reply, 0);
    }
    EXPECT_EQ(persisted->Stored(), "ThetaDriveLP2_25");
    MotorCell restarted;
    // Under another core name the second cell would not look up the value stored by the first.
    EXPECT_EQ(coreOf(restarted), core);
    restarted.RunPhase3();
    // The single entry shows a restore; a created default would have added an entry before it.
    EXPECT_EQ(restarted.MotorData(*restarted.theta),
              (std::vector<std::string>{"0,ok,Motor-data: using registry,'[ThetaDriveLP2_25]',success"}));
    EXPECT_EQ(restarted.theta->getCurrentDriveParams().gearratio, 25.0);
    // 10 degrees at ratio 25 are 10 / 360 * 25 * 65536 = 45511.1 counts, negative for turn sense
    // -1. The expected value fits adding 0.5 and cutting towards zero: -45510.6 becomes -45510.
    EXPECT_EQ(restarted.theta->positionToCounts(10.0), -45510);
}

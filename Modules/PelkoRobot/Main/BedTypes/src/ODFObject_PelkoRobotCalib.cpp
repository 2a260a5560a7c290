/*
 * Reads and writes the calibration record of a robot as JSON: a time stamp, a housing flag, two
 * lists of marks and two sets of theta and radius. PopulateFromJson walks the tree below
 * "robotcalib" and fills the object's fields, and ContributeToVariant builds the same tree from
 * those fields, so a member added to one has to be added to the other. The helpers between them
 * convert units, since the JSON gives positions in micrometres while the mark's XYZ fields hold
 * millimetres. The type descriptor ties the type's name to a factory function, through which an
 * object can be created without naming its class.
 */
#include "ODFObject_PelkoRobotCalib.h"

#include "CAVariant.h"
#include "ODF_JsonKey.h"
#include "ODF_JsonNode.h"
#include "ODF_KeyValuePair.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODFObject_PelkoRobotCalib, ODFObject_TypeBase, SignalType::KIND_OTHER,
                    "ODFObject_PelkoRobotCalib")

namespace
{
const ODF_JsonKey robotcalibKey("robotcalib", false);
const ODF_JsonKey secsince1970Key("secsince1970", false);
const ODF_JsonKey datetimeKey("datetime", true);
const ODF_JsonKey clsdhsngKey("clsdhsng", false);
const ODF_JsonKey cmrsKey("cmrs", false);
const ODF_JsonKey cmrsapKey("cmrsap", false);
const ODF_JsonKey rtpKey("rtp", false);
const ODF_JsonKey rcpKey("rcp", false);
const ODF_JsonKey thetaKey("theta", false);
const ODF_JsonKey radiusKey("radius", false);
const ODF_JsonKey pidKey("pid", false);
const ODF_JsonKey xyNomKey("xy_nom", false);
const ODF_JsonKey zNomKey("z_nom", true);
const ODF_JsonKey ytKey("yt", false);
const ODF_JsonKey xyKey("xy", false);
const ODF_JsonKey iscalKey("iscal", false);
const ODF_JsonKey echKey("ech", false);
const ODF_JsonKey eapKey("eap", false);

// The nominal height of a mark whose definition gives none.
constexpr double defaultMarkHeight_mm = -28.6;
// The most marks a list may hold.
constexpr uint32_t maxMarks = 20;

// Returns a new object that the caller owns. Its signature is the one the type descriptor takes.
ODFObject_TypeBase* NewRobotCalib(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
{
    return new ODFObject_PelkoRobotCalib(nameKey, userCookie, objectNumber);
}

// A number without range check, stored as a truth value.
void ReadFlag(const ODF_JsonNode& node, bool& flag)
{
    // Starts from the present flag, and the flag is assigned only when ReadInt reports success, so
    // a failed read leaves it as it was. Any number but 0 counts as true: a 5 sets the flag and is
    // written back as 1.
    int32_t value = flag ? 1 : 0;
    if (node.ReadInt(value, 0, 0))
    {
        flag = value != 0;
    }
}

// Bed positions are kept in micrometres in x and y and in millimetres in z; the record holds
// millimetres.
constexpr double UM_PER_MM = 1000.0;

// Scales x and y but passes z through: (180000, -50000) with z -28.6 becomes (180, -50, -28.6).
Vector3 BedPoint(const ODF_Vector2D& xy_um, double z_mm)
{
    return Vector3(xy_um.x / UM_PER_MM, xy_um.y / UM_PER_MM, z_mm);
}

// The inverse of BedPoint for x and y. The height is dropped, so MarkVariant writes it as a member
// of its own.
ODF_Vector2D PlanePoint_um(const Vector3& point_mm)
{
    return ODF_Vector2D{point_mm.X * UM_PER_MM, point_mm.Y * UM_PER_MM};
}

// The robot position and the measured position of a mark are read as the only ones known; the means
// are the same.
CMR ReadMark(const ODF_JsonNode& node)
{
    CMR mark;
    node.Member(pidKey).ReadInt(mark.PID, 0, 2147483647);
    // These limits are in micrometres, before BedPoint converts: -180 to 180 mm in x and -50 to
    // 500 mm in y. They serve both the nominal and the measured position.
    const ODF_Vector2D xyMin{-180000.0, -50000.0};
    const ODF_Vector2D xyMax{180000.0, 500000.0};
    ODF_Vector2D nominal{};
    node.Member(xyNomKey).ReadVector2D(nominal, xyMin, xyMax);
    // Zero lies outside the accepted range of -200 to -1 and so stands for "no height given". If
    // it is still there after the read, the default applies: 0 gives -28.6, whereas -5 is kept.
    // Starting with a value of -1 or less would defeat that test.
    double height = 0.0;
    node.Member(zNomKey).ReadDouble(height, -200.0, -1.0);
    const double z_mm = height <= -1.0 ? height : defaultMarkHeight_mm;
    mark.XYZ_Nom = BedPoint(nominal, z_mm);
    ODF_Vector2D robot{};
    // The vector merely carries a pair here: its x is the robot's y and its y is theta, which is
    // why the two components have such different limits.
    node.Member(ytKey).ReadVector2D(robot, ODF_Vector2D{0.0, -11.0}, ODF_Vector2D{323200.0, 371.0});
    // This position takes its height in micrometres, unlike the XYZ ones, so the default of -28.6
    // mm goes in as -28600.
    mark.YTZ_Act = PhysPosYTZ(robot.x, robot.y, z_mm * UM_PER_MM);
    mark.YTZ_ActMean = mark.YTZ_Act;
    ODF_Vector2D measured{};
    node.Member(xyKey).ReadVector2D(measured, xyMin, xyMax);
    // The JSON holds no measured height, so the measured point gets the nominal one.
    mark.XYZ_Act = BedPoint(measured, z_mm);
    mark.XYZ_ActMean = mark.XYZ_Act;
    int32_t calibrated = 0;
    node.Member(iscalKey).ReadInt(calibrated, 0, 0);
    mark.CS = calibrated != 0 ? CS_OK : CS_NONE;
    ReadFlag(node.Member(echKey), mark.ECH);
    ReadFlag(node.Member(eapKey), mark.EAP);
    return mark;
}

void ReadMarks(const ODF_JsonNode& list, std::vector<CMR>& marks)
{
    // When the size check fails no mark is taken over at all, not even the first 20.
    if (!list.CheckArraySize(0, maxMarks))
    {
        return;
    }
    for (uint32_t i = 0; i < list.Size(); ++i)
    {
        marks.push_back(ReadMark(list.Element(i)));
    }
}

// Writes a mark under the keys that ReadMark reads. The height is written even if it came from the
// default, so a mark read without "z_nom" comes out with -28.6.
CAVariant MarkVariant(const CMR& mark)
{
    CAVariant object(VARIANT_OBJECT);
    ODF_KeyValuePair(pidKey, CAVariant(mark.PID)).AddTo(object);
    ODF_KeyValuePair(xyNomKey, PlanePoint_um(mark.XYZ_Nom).ToVariant()).AddTo(object);
    ODF_KeyValuePair(zNomKey, CAVariant(mark.XYZ_Nom.Z)).AddTo(object);
    // Robot y and theta go out unscaled, as ReadMark took them in; only the x/y points need
    // PlanePoint_um.
    ODF_KeyValuePair(ytKey, ODF_Vector2D{mark.YTZ_Act.y, mark.YTZ_Act.theta}.ToVariant()).AddTo(object);
    ODF_KeyValuePair(xyKey, PlanePoint_um(mark.XYZ_Act).ToVariant()).AddTo(object);
    ODF_KeyValuePair(iscalKey, CAVariant(mark.isMeasured() ? 1 : 0)).AddTo(object);
    ODF_KeyValuePair(echKey, CAVariant(mark.ECH ? 1 : 0)).AddTo(object);
    ODF_KeyValuePair(eapKey, CAVariant(mark.EAP ? 1 : 0)).AddTo(object);
    return object;
}

// Keeps the order of the marks. With no marks it yields an empty list, so the key still appears in
// the output.
CAVariant MarksVariant(const std::vector<CMR>& marks)
{
    CAVariant list(VARIANT_VECTOR);
    for (const CMR& mark : marks)
    {
        list.PushBack(MarkVariant(mark));
    }
    return list;
}

CAVariant ParameterSet(double theta, double radius)
{
    CAVariant object(VARIANT_OBJECT);
    ODF_KeyValuePair(thetaKey, CAVariant(theta)).AddTo(object);
    ODF_KeyValuePair(radiusKey, CAVariant(radius)).AddTo(object);
    return object;
}
} // namespace

// Type name, JSON key and factory, in this order.
const ODF_TypeDescriptor ODFObject_PelkoRobotCalib::typeDescriptor("robotcalib", "robotcalib", NewRobotCalib);

ODFObject_PelkoRobotCalib::ODFObject_PelkoRobotCalib(const std::string& nameKey, const std::string& userCookie,
                                                     uint32_t objectNumber)
    : ODFObject_TypeBase(nameKey, userCookie, objectNumber)
{
}

// Copies through the copy constructor; the caller owns the result.
ODFObject_TypeBase* ODFObject_PelkoRobotCalib::Clone() const
{
    return new ODFObject_PelkoRobotCalib(*this);
}

const ODF_TypeDescriptor& ODFObject_PelkoRobotCalib::GetTypeDescriptor() const
{
    return typeDescriptor;
}

void ODFObject_PelkoRobotCalib::PopulateFromJson(const ODF_JsonNode& root)
{
    const ODF_JsonNode calib = root.Member(robotcalibKey);
    calib.Member(secsince1970Key).ReadUInt(secsince1970, 0, 0);
    calib.Member(datetimeKey).ReadString(datetime);
    ReadFlag(calib.Member(clsdhsngKey), closedHousing);
    ReadMarks(calib.Member(cmrsKey), cmrs);
    ReadMarks(calib.Member(cmrsapKey), cmrsAp);
    const ODF_JsonNode rtp = calib.Member(rtpKey);
    // Both sets share their member names but not their radius limits: 100000 to 180000 here,
    // -15000 to 15000 for "rcp". That is why they are read separately, though ParameterSet writes
    // both.
    rtp.Member(thetaKey).ReadDouble(rtpTheta, -10.0, 10.0);
    rtp.Member(radiusKey).ReadDouble(rtpRadius, 100000.0, 180000.0);
    const ODF_JsonNode rcp = calib.Member(rcpKey);
    rcp.Member(thetaKey).ReadDouble(rcpTheta, -10.0, 10.0);
    rcp.Member(radiusKey).ReadDouble(rcpRadius, -15000.0, 15000.0);
}

void ODFObject_PelkoRobotCalib::ContributeToVariant(CAVariant& object) const
{
    CAVariant calib(VARIANT_OBJECT);
    ODF_KeyValuePair(secsince1970Key, CAVariant(secsince1970)).AddTo(calib);
    ODF_KeyValuePair(datetimeKey, CAVariant(datetime)).AddTo(calib);
    ODF_KeyValuePair(clsdhsngKey, CAVariant(closedHousing ? 1 : 0)).AddTo(calib);
    ODF_KeyValuePair(cmrsKey, MarksVariant(cmrs)).AddTo(calib);
    ODF_KeyValuePair(cmrsapKey, MarksVariant(cmrsAp)).AddTo(calib);
    ODF_KeyValuePair(rtpKey, ParameterSet(rtpTheta, rtpRadius)).AddTo(calib);
    ODF_KeyValuePair(rcpKey, ParameterSet(rcpTheta, rcpRadius)).AddTo(calib);
    // Added last, when calib is complete, so the output does not depend on whether AddTo copies
    // it.
    ODF_KeyValuePair(robotcalibKey, calib).AddTo(object);
}

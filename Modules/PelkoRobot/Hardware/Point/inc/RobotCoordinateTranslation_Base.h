#pragma once

#include "PhysPosXYZ.h"
#include "PhysPosYTZ.h"
#include "RCP.h"
#include "RTP.h"
#include "TranslationValidity.h"

#include <string>

// One position of one tool in both frames, with the tool and calibration it was translated with. The
// last set position (Cartesian or joint) is the given one, the other is computed from it; both and the
// validity of the translation stay readable. An object belongs to one thread at a time.
class RobotCoordinateTranslation_Base
{
public:
    RobotCoordinateTranslation_Base(const RTP& tool, const RCP& rcp);
    RobotCoordinateTranslation_Base(const RobotCoordinateTranslation_Base&) = default;
    RobotCoordinateTranslation_Base& operator=(const RobotCoordinateTranslation_Base&) = default;
    virtual ~RobotCoordinateTranslation_Base() = default;

    // Takes the position as the given one and computes the other frame's.
    virtual TranslationValidity setXYZ(const PhysPosXYZ& position);
    virtual TranslationValidity setYTZ(const PhysPosYTZ& position);
    // The translations with this object's tool and calibration; the object is left as it is.
    virtual TranslationValidity translateToYTZ(const PhysPosXYZ& position, PhysPosYTZ& out);
    virtual TranslationValidity translateToXYZ(const PhysPosYTZ& position, PhysPosXYZ& out, bool skipYCheck);
    virtual TranslationValidity projectToYTZ(const PhysPosXYZ& position, PhysPosYTZ& out, double& dist);
    // With this object's tool only; its own calibration is not used.
    virtual bool computeRCPFromMirrorPoses(const PhysPosYTZ& ytz1, const PhysPosYTZ& ytz2, RCP& out);
    virtual bool interpolatePoseInYBand(const PhysPosXYZ& xyzFrom, const PhysPosXYZ& xyzOther, double midX,
                                        double yMin, double yMax, PhysPosYTZ& ytzOut, PhysPosXYZ& xyzOut);
    virtual const char* name() const;
    // "<name>: <given position>\n<indent> --> <computed position>\n<indent> Status=<validity>".
    virtual std::string toString(const std::string& indent) const;
    // toString, then "\n<indent> <tool>,<calibration>".
    virtual std::string toStringWithParams(const std::string& indent) const;
    // A copy of the same class; the caller owns it.
    virtual RobotCoordinateTranslation_Base* clone() const;

    PhysPosXYZ xyz() const { return mXyz; }
    PhysPosYTZ ytz() const { return mYtz; }
    RTP tool() const { return mTool; }
    RCP rcp() const { return mRcp; }
    TranslationValidity validity() const { return mValidity; }
    bool isFromXYZ() const { return mFromXYZ != 0; }
    bool isFromYTZ() const { return mFromYTZ != 0; }
    // The joint theta without the calibration's angle, in degrees.
    double thetaWithoutCorrection() const;

protected:
    PhysPosXYZ mXyz;
    uint8_t mFromXYZ = 0;
    PhysPosYTZ mYtz;
    uint8_t mFromYTZ = 0;
    TranslationValidity mValidity;
    RTP mTool;
    RCP mRcp;
};

// A new translation for a tool number of the commands (1 needle, 2 fraction valve, 3 reflection-sensor
// beam, 4 its detector, any other the virtual tool) with the calibration; the caller owns it. Null when
// memory runs out.
RobotCoordinateTranslation_Base* CreateTranslationForTool(int32_t toolNumber, const RCP& rcp);

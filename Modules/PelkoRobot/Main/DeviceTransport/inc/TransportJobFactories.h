#pragma once

#include <string>

class CTALP;
class OpSeqActionSerial;
class PhysPosXYZ;
class PhysPosYTZ;
class RCP;
class ReferenceMarkScanData;
class RobotCoordinateTranslation_Base;
class SigConsumer;

// Ready-to-run transport jobs: a serial composite whose first action homes or initialises the Z axis
// when it is wanted (a virtual Z job) and whose second is the transport job itself; both are top-level
// jobs of the transport. The composite fires trigger 546 on error and 550 when done, with the events
// PELKO_ROBOT_CMD_FAILED and PELKO_ROBOT_CMD_DONE (a move's own done event where it has one). The caller
// owns the composite until it executes it; the move factories give the job's text in jobText. Any
// process may build them.
OpSeqActionSerial* basicHomeJob();
// The full initialisation; the tag's user message becomes "Init" when it is empty. The transport job
// fires 548 when done and 546 when aborted or failed.
OpSeqActionSerial* initJob(const CTALP& tag, SigConsumer* requester);
OpSeqActionSerial* offJob();
OpSeqActionSerial* resetJob();
OpSeqActionSerial* moveFcValveJob(const PhysPosXYZ& position, const RCP& rcp, const CTALP& tag, SigConsumer* requester,
                                  std::string& jobText);
OpSeqActionSerial* moveNeedleJob(const PhysPosXYZ& position, const RCP& rcp, const CTALP& tag, SigConsumer* requester,
                                 std::string& jobText);
// The jobs on a reference mark; the scan data is the caller's and outlives the job.
OpSeqActionSerial* hitTestJob(ReferenceMarkScanData& scanData, const CTALP& tag, SigConsumer* requester,
                              std::string& jobText);
OpSeqActionSerial* indicateBeamJob(ReferenceMarkScanData& scanData, const CTALP& tag, SigConsumer* requester,
                                   std::string& jobText);
// The beam indication at the beam translation: the job keeps its own scan data, centred on the detector
// at the same position, and its end reports the beam's position.
OpSeqActionSerial* indicateBeamJob(const RobotCoordinateTranslation_Base& beam, const CTALP& tag,
                                   SigConsumer* requester, std::string& jobText);
OpSeqActionSerial* scanJob(ReferenceMarkScanData& scanData, bool allowOpenHousing, const CTALP& tag,
                           SigConsumer* requester, std::string& jobText);
OpSeqActionSerial* moveYTVirtualJob(const PhysPosYTZ& position, const RCP& rcp, const CTALP& tag,
                                    SigConsumer* requester, bool allowOpenHousing, std::string& jobText);

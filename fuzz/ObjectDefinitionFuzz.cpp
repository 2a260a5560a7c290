// Reads arbitrary bytes, cut into pieces at line ends, as the definition of each object type: the bed's
// racks, calibration record and drives, and the plate types with their sets of DVDH values. Reading,
// the line formatter and the plate queries must never crash or read out of bounds, whatever the text
// holds; what an object writes must read back into an object of its type, and from the second writing
// on, the text must stay the same. (The first writing rounds numbers to six digits, so a grid that
// touched a plate's edge may lie beyond it once rounded and be refused.)
#include "CAVariant.h"
#include "ODFObject_PelkoDriveBase.h"
#include "ODFObject_PelkoFunctionalRack.h"
#include "ODFObject_PelkoRack.h"
#include "ODFObject_PelkoRackBase.h"
#include "ODFObject_PelkoRobotCalib.h"
#include "ODFObject_PelkoThetaDrive.h"
#include "ODFObject_PelkoWashPort.h"
#include "ODFObject_Plate.h"
#include "ODFObject_PlateBase.h"
#include "ODFObject_PlateBase_DVDHSetValues.h"
#include "ODFObject_Plate_DVDHSetValues.h"
#include "ODFObject_SBSPlate.h"
#include "ODF_FormatJsonLines.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"
#include "ODF_ObjectIdentity.h"
#include "ODF_PlateGrid.h"
#include "support/Check.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string Written(const ODFObject_TypeBase& object)
{
    CAVariant variant;
    object.ContributeToVariant(variant);
    std::string text;
    variant.ToJSON(text);
    return text;
}

// The object read from the text, which must parse.
std::unique_ptr<ODFObject_TypeBase> Reread(const ODF_TypeDescriptor& descriptor, const std::string& text)
{
    ODF_JsonReader reader;
    reader.AddPiece(text);
    Check(reader.Parse());
    std::unique_ptr<ODFObject_TypeBase> object(descriptor.factory()("again", "", 2));
    object->PopulateFromJson(ODF_JsonNode(reader));
    return object;
}

// Each position named by a grid's first and last row and column converts to an index address and back.
void QueryPlate(ODFObject_TypeBase& object)
{
    auto* plate = signalCast<ODFObject_PlateBase>(&object);
    if (plate == nullptr)
    {
        return;
    }
    for (const int32_t index : plate->GetGridIndexes())
    {
        const ODF_PlateGrid& grid = *plate->GetGrid(index);
        const ODF_Vector2I last = grid.GetLastRowCol();
        for (const auto& [row, column] : {std::pair{grid.FirstRow(), grid.FirstColumn()}, std::pair{last.y, last.x}})
        {
            int32_t address = 0;
            if (grid.ConvertRowColToIdxAddress(row, column, address) && grid.IsThisAValidIdxAddress(address))
            {
                int32_t r = 0;
                int32_t c = 0;
                Check(grid.ConvertIdxAddressToRowCol(address, r, c) && r == row && c == column);
            }
            ODF_Vector2D position;
            plate->CalcXYPosRelToRefPoint(index, row, column, index % 5, (row + column) % 5, position);
        }
    }
    for (const int32_t code : {1000, 1010, 1100, 1101, 1102, 1110, 1111})
    {
        std::vector<int32_t> values{1, 1, 1, 1, 1};
        plate->TestInterface(code, values);
    }
}

void ReadWriteRead(const ODF_TypeDescriptor& descriptor, ODF_JsonReader& reader)
{
    std::unique_ptr<ODFObject_TypeBase> object(descriptor.factory()("fuzz", "", 1));
    {
        const ODF_JsonNode root(reader);
        object->PopulateFromDefinition(root, ODF_ObjectIdentity::FromJson(root));
    }
    QueryPlate(*object);
    std::unique_ptr<ODFObject_TypeBase> copy(object->Clone());
    const std::unique_ptr<ODFObject_TypeBase> second = Reread(descriptor, Written(*copy));
    const std::string written = Written(*second);
    Check(Written(*Reread(descriptor, written)) == written);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    ODF_JsonReader reader;
    std::vector<std::string> pieces;
    for (size_t start = 0; start <= input.size();)
    {
        const size_t end = input.find('\n', start);
        pieces.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
        reader.AddPiece(pieces.back());
        start = end == std::string::npos ? input.size() + 1 : end + 1;
    }
    std::vector<std::string> lines;
    ODF_FormatJsonLines(pieces, lines, false);
    for (const std::string& line : lines)
    {
        Check(line.size() <= 92);
    }
    ODF_FormatJsonLines(pieces, lines, true);
    if (!reader.Parse())
    {
        Check(reader.status() != 0 && reader.firstErrorCode() == ODF_JsonReader::ERROR_JSON &&
              reader.errors().size() == 1);
        return 0;
    }
    for (const ODF_TypeDescriptor* descriptor :
         {&ODFObject_PelkoRackBase::typeDescriptor, &ODFObject_PelkoRack::typeDescriptor,
          &ODFObject_PelkoFunctionalRack::typeDescriptor, &ODFObject_PelkoWashPort::typeDescriptor,
          &ODFObject_PelkoRobotCalib::typeDescriptor, &ODFObject_PelkoDriveBase::typeDescriptor,
          &ODFObject_PelkoThetaDrive::typeDescriptor, &ODFObject_PlateBase::typeDescriptor,
          &ODFObject_Plate::typeDescriptor, &ODFObject_SBSPlate::typeDescriptor,
          &ODFObject_PlateBase_DVDHSetValues::typeDescriptor, &ODFObject_Plate_DVDHSetValues::typeDescriptor})
    {
        ReadWriteRead(*descriptor, reader);
    }
    return 0;
}

/*
 * Two constant tables, indexed by writer index and by reader id, give the front ends each format's
 * dialog text, extension and built flag. Beside them stand two arrays of maker functions, which
 * the Register functions fill and the Get functions read. A format counts as built when its table
 * row says so or a maker is registered for it. Every lookup checks its index first, so a bad
 * number yields empty text, false or null.
 */
#include "fileio/YMoxFormatRegistry.h"

namespace {

struct Entry {
    const char* description;
    const char* extension;
    // True in the rows whose reader or writer the front ends construct themselves; the other rows
    // become built through a registered maker.
    bool built;
};

// The position of a row is its EMoxWriterFormat value, so rows and enumerators must keep the same
// order.
constexpr Entry kWriters[kWriterFormatCount] = {
    {"MOX binary (*.mox)", "mox", true},
    {"MOX ascii (*.mox)", "mox", true},
    {"MOX encrypted (*.mox)", "mox", true},
    {"MOX 5.0 binary (*.mox)", "mox", true},
    {"MOX 5.0 ascii (*.mox)", "mox", true},
    {"Biovision (*.bvh)", "bvh", false},
    {"Motion Analysis HTR (*.htr)", "htr", false},
    {"Motion Analysis TRC (*.trc)", "trc", false},
    {"Acclaim ASF (*.asf)", "asf", false},
    {"Acclaim AMC (*.amc)", "amc", false},
    {"Vicon C3D (*.c3d)", "c3d", false},
    {"Adaptive Optics AOA (*.aoa)", "aoa", false},
    {"Superfluo MCD (*.mcd)", "mcd", false},
    {"Puppeteer VPM (*.vpm)", "vpm", false},
    {"Larkspire MOV (*.mov)", "mov", false},
    {"Ascension BRD (*.brd)", "brd", false},
    {"Autocad DXF (*.dxf)", "dxf", false},
    {"3D Studio 3DS (*.3ds)", "3ds", false},
    {"Orvel OBJ (*.obj)", "obj", false},
};

constexpr Entry kReaders[kReaderFormatCount] = {
    {"MOX ascii (*.mox)", "mox", true},
    {"MOX binary (*.mox)", "mox", true},
    {"MOX encrypted (*.mox)", "mox", true},
    {"Biovision (*.bvh)", "bvh", false},
    {"Motion Analysis (*.htr)", "htr", false},
    {"Motion Analysis (*.trc)", "trc", false},
    {"Acclaim ASF (*.asf)", "asf", false},
    {"Acclaim AMC (*.amc)", "amc", false},
    {"Vicon C3D (*.c3d)", "c3d", false},
    {"Adaptive Optics AOA (*.aoa)", "aoa", false},
    {"Superfluo MCD (*.mcd)", "mcd", false},
    {"Puppeteer VPM (*.vpm)", "vpm", false},
    {"Larkspire MOV (*.mov)", "mov", false},
    {"Ascension BRD (*.brd)", "brd", false},
    {"Autocad DXF (*.dxf)", "dxf", false},
    {"3D Studio 3DS (*.3ds)", "3ds", false},
    {"Orvel OBJ (*.obj)", "obj", false},
};

// Its texts are empty strings and not null, so callers can append them to a std::string unchecked.
constexpr Entry kNone = {"", "", false};

// The makers registered for the rows above the native ones. Plain arrays of
// function pointers, zero before any static initialiser runs, so that a
// format registering itself early finds them ready.
YMoxReaderMaker gReaderMakers[kReaderFormatCount];
YMoxWriterMaker gWriterMakers[kWriterFormatCount];

template <int N>
const Entry& At(const Entry (&table)[N], int index)
{
    // N comes from the table itself: index 17 is a valid writer row but is one past the last
    // reader row and gives kNone.
    return index >= 0 && index < N ? table[index] : kNone;
}

} // namespace

const char* GetWriterFormatDescription(int index) { return At(kWriters, index).description; }
const char* GetWriterFormatExtension(int index) { return At(kWriters, index).extension; }
const char* GetReaderFormatDescription(int id) { return At(kReaders, id).description; }
const char* GetReaderFormatExtension(int id) { return At(kReaders, id).extension; }
// Index 5 is false until a maker is registered for it; index -1 is false because both lookups
// reject it.
bool IsWriterFormatBuilt(int index) { return At(kWriters, index).built || GetWriterFormatMaker(index) != nullptr; }
bool IsReaderFormatBuilt(int id) { return At(kReaders, id).built || GetReaderFormatMaker(id) != nullptr; }

bool RegisterReaderFormat(int id, YMoxReaderMaker maker)
{
    // Native rows are refused because the front ends construct those readers directly and would
    // not consult a maker.
    if (id < 0 || id >= kReaderFormatCount || IsNativeReaderFormat(id))
        return false;
    gReaderMakers[id] = maker;
    return true;
}

bool RegisterWriterFormat(int index, YMoxWriterMaker maker)
{
    if (index < 0 || index >= kWriterFormatCount || IsNativeWriterFormat(index))
        return false;
    gWriterMakers[index] = maker;
    return true;
}

YMoxReaderMaker GetReaderFormatMaker(int id)
{
    return id >= 0 && id < kReaderFormatCount && !IsNativeReaderFormat(id) ? gReaderMakers[id] : nullptr;
}

YMoxWriterMaker GetWriterFormatMaker(int index)
{
    return index >= 0 && index < kWriterFormatCount && !IsNativeWriterFormat(index) ? gWriterMakers[index] : nullptr;
}

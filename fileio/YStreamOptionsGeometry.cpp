/*
 * Keeps the options of the Obj, 3ds and Dxf formats in numbered rows. The Reset of each format
 * lists the rows it offers with default value and direction; FillRows adds label, kind and
 * dependency from kShapes and marks the row available. Callers then work by option number, and a
 * number outside the range is ignored or reads as a fixed fallback. The Dxf class also holds its
 * derivation mode, numbered differently from the row, and matches the two when the mode is set or
 * read.
 */
#include "fileio/YStreamOptionsGeometry.h"

#include <iterator>
#include <new>

Y_CLASS_IMPLEMENT_EXPLICIT(YStreamOptionsBase, YStreamOptions)
Y_CLASS_IMPLEMENT_EXPLICIT(YStreamOptionsObj, YStreamOptionsBase)
Y_CLASS_IMPLEMENT_EXPLICIT(YStreamOptions3ds, YStreamOptionsBase)
Y_CLASS_IMPLEMENT_EXPLICIT(YStreamOptionsDxf, YStreamOptionsBase)

namespace {

using B = YStreamOptionsBase;

// What an option is in every format that offers it: label, kind and the
// option it depends on. Row 0 is unused.
struct OptionShape {
    const char* label;
    int kind;
    int dependency;
};
// Indexed by option number, so the rows must stand in the order of the numbers; a row inserted in
// the middle would give the later options the wrong label and kind. A dependency of 0 means none;
// only Texture Mapping has one, on Materials.
constexpr OptionShape kShapes[B::kRowCount] = {
    {"", B::eHeading, 0},
    {"Create Reference Node", B::eSwitch, 0},
    {"Force Triangulation", B::eSwitch, 0},
    {"Evaluate Link/Shape deformations", B::eSwitch, 0},
    {"Weld Vertices", B::eSwitch, 0},
    {"Object Derivation", B::eHeading, 0},
    {"Layer~Block~Entity", B::eChoice, 0},
    {"Materials", B::eSwitch, 0},
    {"Texture Mapping", B::eSwitch, B::eMaterials},
    {"Anim", B::eSwitch, 0},
    {"Geometries", B::eSwitch, 0},
    {"Lights", B::eSwitch, 0},
    {"Camera", B::eSwitch, 0},
    {"Ambient Light", B::eSwitch, 0},
    {"Rescale", B::eSwitch, 0},
    {"Reduce Keys", B::eSwitch, 0},
    {"Smooth Group", B::eSwitch, 0},
    {"UV per polygon", B::eSwitch, 0},
};

// Dialog number of option 6 -> derivation mode, and back (the map is its
// own inverse).
constexpr int kDerivationOfChoice[YStreamOptionsDxf::kDerivationCount] = {
    YStreamOptionsDxf::eByLayer, YStreamOptionsDxf::eByBlock, YStreamOptionsDxf::eByEntity};
// Mode 1 becomes dialog number 2, and kDerivationOfChoice[2] leads back to mode 1. Dialog numbers
// follow the label: Layer 0, Block 1, Entity 2.
constexpr int kChoiceOfDerivation[YStreamOptionsDxf::kDerivationCount] = {0, 2, 1};

// Serves modes and dialog numbers alike, as both index a map of the same size.
bool IsDerivation(int value) { return value >= 0 && value < YStreamOptionsDxf::kDerivationCount; }

} // namespace

// --- YStreamOptionsBase --------------------------------------------------------

YStreamOptionsBase::YStreamOptionsBase() { mRows[0].kind = eHeading; }

YStreamOptionsBase::~YStreamOptionsBase() = default;

// Puts back the callbacks only. The derived Resets rewrite the rows they list and leave the others
// as they are.
void YStreamOptionsBase::Reset() { YStreamOptions::Reset(); }

bool YStreamOptionsBase::HasTakeName() const { return false; }

void YStreamOptionsBase::Assign(const YStreamOptionsBase& other)
{
    CopyCallbacks(other);
    for (int i = 0; i < kRowCount; ++i)
        mRows[i] = other.mRows[i];
}

// The number of an entry indexes mRows and kShapes without a test, so the tables passed in must
// hold valid option numbers.
void YStreamOptionsBase::FillRows(const RowDefault* rows, int count)
{
    for (int i = 0; i < count; ++i) {
        const RowDefault& d = rows[i];
        Row& row = mRows[d.number];
        row.value = d.value;
        row.available = true;
        row.direction = d.direction;
        row.kind = kShapes[d.number].kind;
        row.label = kShapes[d.number].label;
        row.dependency = kShapes[d.number].dependency;
    }
}

int YStreamOptionsBase::GetOptionValue(int number) const { return IsOptionNumber(number) ? mRows[number].value : 0; }

// Answers the number it was given whether or not a value was stored, so the result does not tell
// if the number was valid. The other option setters do the same.
int YStreamOptionsBase::SetOptionValue(int number, int value)
{
    if (IsOptionNumber(number))
        mRows[number].value = value;
    return number;
}

bool YStreamOptionsBase::IsOptionAvailable(int number) const
{
    return IsOptionNumber(number) && mRows[number].available;
}

int YStreamOptionsBase::SetOptionAvailable(int number, bool available)
{
    if (IsOptionNumber(number))
        mRows[number].available = available;
    return number;
}

int YStreamOptionsBase::GetOptionDirection(int number) const
{
    return IsOptionNumber(number) ? mRows[number].direction : eImportExport;
}

int YStreamOptionsBase::SetOptionDirection(int number, int direction)
{
    if (IsOptionNumber(number))
        mRows[number].direction = direction;
    return number;
}

int YStreamOptionsBase::GetOptionKind(int number) const { return IsOptionNumber(number) ? mRows[number].kind : eHeading; }

int YStreamOptionsBase::SetOptionKind(int number, int kind)
{
    if (IsOptionNumber(number))
        mRows[number].kind = kind;
    return number;
}

YString YStreamOptionsBase::GetOptionLabel(int number) const
{
    return IsOptionNumber(number) ? mRows[number].label : YString();
}

int YStreamOptionsBase::SetOptionLabel(int number, const YString& label)
{
    if (IsOptionNumber(number))
        mRows[number].label = label;
    return number;
}

int YStreamOptionsBase::GetOptionDependency(int number) const
{
    return IsOptionNumber(number) ? mRows[number].dependency : 0;
}

int YStreamOptionsBase::SetOptionDependency(int number, int dependency)
{
    if (IsOptionNumber(number))
        mRows[number].dependency = dependency;
    return number;
}

void YStreamOptionsBase::SetTakeName(const char* name)
{
    if (HasTakeName())
        mTakeName = name ? name : "";
}

// Null says that the format has no take name; an empty string says that it can have one but none
// is set.
const char* YStreamOptionsBase::GetTakeName() const { return HasTakeName() ? mTakeName.Buffer() : nullptr; }

// --- YStreamOptionsObj ---------------------------------------------------------

std::unique_ptr<YStreamOptionsObj> YStreamOptionsObj::Create()
{
    // The nothrow form gives null when there is no memory for the object, so the caller has to
    // test the pointer.
    return std::unique_ptr<YStreamOptionsObj>(new (std::nothrow) YStreamOptionsObj());
}

YStreamOptionsObj::YStreamOptionsObj() { YStreamOptionsObj::Reset(); }

YStreamOptionsObj::~YStreamOptionsObj() = default;

void YStreamOptionsObj::Reset()
{
    YStreamOptionsBase::Reset();
    // Each entry is option number, default value and direction: the reference node is on and for
    // import, triangulation is off and deformations are on, both for export.
    static constexpr RowDefault kRows[] = {
        {eCreateReferenceNode, 1, eImport},
        {eForceTriangulation, 0, eExport},
        {eEvaluateDeformations, 1, eExport},
    };
    FillRows(kRows, static_cast<int>(std::size(kRows)));
}

// --- YStreamOptions3ds ---------------------------------------------------------

std::unique_ptr<YStreamOptions3ds> YStreamOptions3ds::Create()
{
    return std::unique_ptr<YStreamOptions3ds>(new (std::nothrow) YStreamOptions3ds());
}

YStreamOptions3ds::YStreamOptions3ds() { YStreamOptions3ds::Reset(); }

YStreamOptions3ds::~YStreamOptions3ds() = default;

void YStreamOptions3ds::Reset()
{
    YStreamOptionsBase::Reset();
    static constexpr RowDefault kRows[] = {
        {eCreateReferenceNode, 0, eImportExport},
        {eMaterials, 1, eImportExport},
        {eTextureMapping, 1, eImportExport},
        {eAnim, 1, eImportExport},
        {eGeometries, 1, eImportExport},
        {eLights, 1, eImportExport},
        {eCamera, 1, eImportExport},
        {eAmbientLight, 1, eImportExport},
        {eRescale, 1, eImportExport},
        {eReduceKeys, 0, eImport},
        {eSmoothGroup, 1, eImportExport},
        {eUVPerPolygon, 1, eExport},
    };
    FillRows(kRows, static_cast<int>(std::size(kRows)));
    // The extra values lie outside the option rows, so FillRows does not reach them.
    for (int& value : mExtra)
        value = 0;
}

bool YStreamOptions3ds::HasTakeName() const { return true; }

// The parameter type differs from the base's, so this is no override: Assign called through the
// base copies callbacks and rows but leaves mExtra alone.
void YStreamOptions3ds::Assign(const YStreamOptions3ds& other)
{
    YStreamOptionsBase::Assign(other);
    for (int i = 0; i < kExtraCount; ++i)
        mExtra[i] = other.mExtra[i];
}

int YStreamOptions3ds::GetExtraValue(int number) const
{
    // Extra values count from 0, unlike the options, whose row 0 is unused.
    return number >= 0 && number < kExtraCount ? mExtra[number] : 0;
}

void YStreamOptions3ds::SetExtraValue(int number, int value)
{
    if (number >= 0 && number < kExtraCount)
        mExtra[number] = value;
}

// --- YStreamOptionsDxf ---------------------------------------------------------

std::unique_ptr<YStreamOptionsDxf> YStreamOptionsDxf::Create()
{
    return std::unique_ptr<YStreamOptionsDxf>(new (std::nothrow) YStreamOptionsDxf());
}

YStreamOptionsDxf::YStreamOptionsDxf() { YStreamOptionsDxf::Reset(); }

YStreamOptionsDxf::~YStreamOptionsDxf() { YStreamOptionsDxf::Reset(); }

void YStreamOptionsDxf::Reset()
{
    YStreamOptionsBase::Reset();
    static constexpr RowDefault kRows[] = {
        {eCreateReferenceNode, 1, eImport},
        {eForceTriangulation, 1, eExport},
        {eEvaluateDeformations, 1, eExport},
        {eWeldVertices, 1, eImport},
        {eObjectDerivationHeading, 0, eImport},
        {eObjectDerivation, 0, eImport},
    };
    FillRows(kRows, static_cast<int>(std::size(kRows)));
    // Has to agree with the row default 0 above, which is the Layer choice.
    mDerivation = eByLayer;
}

void YStreamOptionsDxf::Assign(const YStreamOptionsDxf& other)
{
    YStreamOptionsBase::Assign(other);
    mDerivation = other.mDerivation;
}

bool YStreamOptionsDxf::SetObjectDerivation(int mode)
{
    if (!IsDerivation(mode))
        return false;
    mDerivation = mode;
    // Without this the next GetObjectDerivation would read the old choice and undo the new mode.
    // Mode 1 stores 2 in the row.
    SetOptionValue(eObjectDerivation, kChoiceOfDerivation[mode]);
    return true;
}

// The row wins over mDerivation, so a choice made through SetOptionValue counts: a row value of 2
// gives mode 1. A value outside the map, such as 7, leaves the last valid mode as the answer.
int YStreamOptionsDxf::GetObjectDerivation()
{
    const int choice = GetOptionValue(eObjectDerivation);
    if (IsDerivation(choice))
        mDerivation = kDerivationOfChoice[choice];
    return mDerivation;
}

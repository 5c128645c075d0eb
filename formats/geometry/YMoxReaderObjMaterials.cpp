// The material part of the OBJ reader: material libraries, "usemtl" and
// faces.
#include <algorithm>
#include <climits>

#include "formats/geometry/YMoxReaderObj.h"
#include "formats/geometry/YObjFormat.h"
#include "formats/geometry/YObjMaterialBlock.h"
#include "formats/geometry/YObjText.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"

using objtext::NextWord;

namespace {

// Also the size of a buffer on the stack of ReadRegularFile, so a larger chunk costs stack there.
constexpr size_t kReadChunk = 1 << 16;

// The whole of a regular file; false for anything else.
bool ReadRegularFile(const std::string& path, std::string& text)
{
    if (!FileExists(path.c_str()))
        return false;
    YFile file;
    if (!file.Open(path.c_str(), "rb"))
        return false;
    // OpenMaterialLibraries passes the same string for a second try, so what a failed first read
    // left must go.
    text.clear();
    char chunk[kReadChunk];
    for (;;) {
        // Only a short read ends the loop. A file of exactly 65,536 bytes therefore takes a second
        // read that adds nothing.
        const size_t read = file.Read(chunk, sizeof(chunk));
        text.append(chunk, read);
        if (read < sizeof(chunk))
            break;
    }
    // A short read can mean the end or a failure; the error state tells them apart. On failure the
    // text may hold a part of the file, so callers use it only after true.
    return file.IsError() == 0;
}

bool ReadColor(std::string_view rest, YMoxColor& color)
{
    double values[3];
    // All three components are needed. With fewer the color stays untouched, which lets
    // ReadBlockLine keep the value of an earlier line.
    if (objtext::ParseNumbers(rest, values, 3) < 3)
        return false;
    color = YMoxColor(values[0], values[1], values[2], 1.0); // clamped by YMoxColor
    return true;
}

// Stores one line of a material block. A keyword given twice takes its last readable value, an
// unreadable value leaves the earlier one standing, and an unknown keyword is passed over.
void ReadBlockLine(std::string_view keyword, std::string_view rest, YObjMaterialBlock& block)
{
    double value = 0.0;
    // ReadColor must stand left of the "or": the other way round a flag already set would skip the
    // read, and a second line could no longer replace the first.
    if (keyword == objformat::kAmbient)
        block.hasAmbient = ReadColor(rest, block.ambient) || block.hasAmbient;
    else if (keyword == objformat::kDiffuse)
        block.hasDiffuse = ReadColor(rest, block.diffuse) || block.hasDiffuse;
    else if (keyword == objformat::kSpecular)
        block.hasSpecular = ReadColor(rest, block.specular) || block.hasSpecular;
    else if (keyword == objformat::kIllumination) {
        long long model = 0;
        // The range is checked before the cast to int, so a number such as 3000000000 is ignored
        // and the block keeps the model it had.
        if (objtext::ParseInteger(NextWord(rest), model) && model >= INT_MIN && model <= INT_MAX)
            block.illumination = static_cast<int>(model);
    } else if (keyword == objformat::kShininess && objtext::ParseNumber(NextWord(rest), value)) {
        block.hasShininess = true;
        block.shininess = value;
    } else if (keyword == objformat::kDissolve && objtext::ParseNumber(NextWord(rest), value)) {
        block.hasDissolve = true;
        block.dissolve = value;
    } else if (keyword == objformat::kTransparency && objtext::ParseNumber(NextWord(rest), value)) {
        block.hasTransparency = true;
        block.transparency = value;
    } else if (keyword == objformat::kDiffuseMap) {
        // The whole rest of the line is taken, not one word, so a file name with spaces stays in
        // one piece.
        block.diffuseMap = std::string(objtext::Trim(rest));
    }
}

} // namespace

// Adds the blocks of one library to mLibraryBlocks, where MakeSlot looks them up by name. Lines
// before the first material name belong to no block and are skipped.
void YMoxReaderObj::ReadMaterialLibrary(const std::string& text)
{
    objtext::LineReader lines(text);
    std::string_view line;
    YObjMaterialBlock* block = nullptr;
    while (lines.Next(line)) {
        // NextWord takes words off the front of its argument, so after the keyword this copy holds
        // just the arguments.
        std::string_view rest = line;
        const std::string_view keyword = NextWord(rest);
        if (keyword == objformat::kNewMaterial) {
            // The first block of a name, in the first library naming it, wins.
            const std::string name(NextWord(rest));
            auto inserted = mLibraryBlocks.emplace(name, nullptr);
            // Null until the name proves new. If two libraries both define "red", the second
            // block's lines meet a null block and are passed over up to the next material name.
            block = nullptr;
            if (inserted.second) {
                inserted.first->second = std::make_unique<YObjMaterialBlock>();
                block = inserted.first->second.get();
            }
        } else if (block && !keyword.empty()) {
            ReadBlockLine(keyword, rest, *block);
        }
    }
}

// Reads each library named on the line. One that fails does not stop those after it, and however
// many fail, the line makes one report.
void YMoxReaderObj::OpenMaterialLibraries(std::string_view rest)
{
    const std::string folder = GetFolderPath(mFileName.c_str()).Buffer();
    bool failed = false;
    for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
        const std::string name(word);
        std::string text;
        // A relative name is looked for beside the .obj first.
        bool read = IsRelativePath(name.c_str()) &&
                    ReadRegularFile(MakeAbsolutePath(folder.c_str(), name.c_str()).Buffer(), text);
        // Reached by absolute names, and by relative ones not readable beside the .obj; the name
        // is then tried exactly as given.
        if (!read)
            read = ReadRegularFile(name, text);
        if (read)
            ReadMaterialLibrary(text);
        else
            failed = true;
    }
    if (failed)
        Report(objformat::kUnableToLoadLibrary);
}

// Makes a material, and a texture if the block names an image, and answers their index in mSlots,
// or -1 when no material could be made. UseMaterial records the index by name, so this runs once
// for each name that succeeds.
int YMoxReaderObj::MakeSlot(const std::string& name)
{
    YMoxMaterial* material = GetManager()->CreateMaterial(name.c_str());
    if (!material)
        return -1;
    YMoxTexture* texture = nullptr;
    const auto found = mLibraryBlocks.find(name);
    if (found == mLibraryBlocks.end()) {
        // A name no library defines still gets a slot, with the material as the manager made it,
        // so its faces stay apart from those of other materials.
        Report(objformat::kUnableToReadMaterial + name + objformat::kUnableToReadMaterialEnd);
    } else {
        const YObjMaterialBlock& block = *found->second;
        if (block.hasAmbient)
            material->SetAmbient(block.ambient);
        if (block.hasDiffuse)
            material->SetDiffuse(block.diffuse);
        if (block.hasSpecular)
            material->SetSpecular(block.specular);
        if (block.hasShininess)
            material->SetShininess(block.shininess / objformat::kShininessScale);
        // Must follow the shininess above: a model below the highlight one overrides whatever
        // shininess the block gave.
        if (block.illumination < objformat::kIlluminationHighlight)
            material->SetShininess(0.0);
        // "d" when the block has it; a lone "Tr" is the opacity this system
        // always wrote there.
        if (block.hasDissolve)
            material->SetOpacity(block.dissolve);
        else if (block.hasTransparency)
            material->SetOpacity(block.transparency);
        // The texture takes the material's name, not the image's. If none can be made, the pointer
        // stays null and the slot counts as untextured.
        if (!block.diffuseMap.empty() && (texture = GetManager()->CreateTexture(name.c_str())) != nullptr) {
            // A relative image name is relative to the .obj's folder.
            const std::string& map = block.diffuseMap;
            const YString path = IsRelativePath(map.c_str())
                                     ? MakeAbsolutePath(GetFolderPath(mFileName.c_str()).Buffer(), map.c_str())
                                     : YString(map.c_str());
            static_cast<void>(texture->SetFileName(path.Buffer()));
            static_cast<void>(texture->SetRelativeFileName(map.c_str()));
        }
    }
    // Pushed only once the material exists, so a slot's material is never null, while its texture
    // may be.
    mSlots.push_back({material, texture});
    return static_cast<int>(mSlots.size()) - 1;
}

// Makes the shared slot at the first face that needs it. After a failure it stays -1 and the next
// such face tries again. The slot is not entered in mSlotByName, so a "usemtl" of the same name
// makes its own.
int YMoxReaderObj::DefaultSlot()
{
    // Polygons before any "usemtl" of a file with a library share one.
    if (mDefaultSlot < 0) {
        if (YMoxMaterial* material = GetManager()->CreateMaterial(objformat::kDefaultMaterial)) {
            mSlots.push_back({material, nullptr});
            mDefaultSlot = static_cast<int>(mSlots.size()) - 1;
        }
    }
    return mDefaultSlot;
}

void YMoxReaderObj::UseMaterial(std::string_view rest)
{
    const std::string name(NextWord(rest));
    if (name.empty())
        return;
    auto found = mSlotByName.find(name);
    if (found == mSlotByName.end()) {
        const int slot = MakeSlot(name);
        // The material in use before stays current, and a later "usemtl" of this name tries again.
        if (slot < 0)
            return;
        found = mSlotByName.emplace(name, slot).first;
    }
    mCurrentSlot = found->second;
    // Set here and not cleared by later untextured materials. ReadFace looks up UV indices only
    // once it is set.
    if (mSlots[mCurrentSlot].texture)
        mHasTextures = true;
}

// --- faces ----------------------------------------------------------------------------

bool YMoxReaderObj::ParseVertexRef(std::string_view word, long long& position, long long& uv,
                                   long long& normal) const
{
    // Zero stands for an absent part, which ResolveIndex turns into -1. For "7//3" the tail is
    // "/3": the UV text is empty and stays 0, and the normal becomes 3.
    position = uv = normal = 0;
    const size_t first = word.find('/');
    // Without a slash the search gives npos, and substr then takes the whole word, so "7" is a
    // position alone.
    if (!objtext::ParseInteger(word.substr(0, first), position) || position == 0)
        return false;
    if (first == std::string_view::npos)
        return true;
    const std::string_view tail = word.substr(first + 1);
    const size_t second = tail.find('/');
    const std::string_view uvText = tail.substr(0, second);
    // An empty part is absent; anything else must be a number.
    if (!uvText.empty() && !objtext::ParseInteger(uvText, uv))
        return false;
    if (second != std::string_view::npos) {
        const std::string_view normalText = tail.substr(second + 1);
        if (!normalText.empty() && !objtext::ParseInteger(normalText, normal))
            return false;
    }
    return true;
}

// Turns a number of the file, counted from 1 or backwards from the end, into an index from 0, or
// -1 when it names nothing. With 8 entries, 1 gives 0, 8 gives 7, -1 gives 7, -8 gives 0, and 0, 9
// and -9 give -1.
int YMoxReaderObj::ResolveIndex(long long number, size_t count)
{
    // Signed, because negating a size_t would wrap to a huge positive number and break the lower
    // bound.
    const long long n = static_cast<long long>(count);
    if (number < 0 && number >= -n)
        return static_cast<int>(n + number);
    if (number <= 0 || number > n)
        return -1;
    return static_cast<int>(number - 1);
}

// Appends the corners to the group's keys first and adds the polygon last. Each early return must
// cut the keys back to polygon.first, or corners owned by no polygon would remain.
void YMoxReaderObj::ReadFace(std::string_view rest)
{
    if (!mCurrentGroup) {
        auto& group = mGroups[mGroupName];
        if (!group) {
            group = std::make_unique<Group>();
            group->name = mGroupName;
        }
        mCurrentGroup = group.get();
    }
    Group& group = *mCurrentGroup;
    Polygon polygon;
    polygon.smoothing = mSmoothing;
    // The material in use comes first, then the shared default if the file has a library, else -1
    // for none.
    polygon.material = mCurrentSlot >= 0 ? mCurrentSlot : (mHasMaterialLibrary ? DefaultSlot() : -1);
    polygon.first = static_cast<int>(group.keys.size());
    // A count of 0 makes ResolveIndex answer -1 for each UV, so a face read before any textured
    // material has none.
    const size_t textureCount = mHasTextures ? mTextureCoordinates.size() : 0;
    int words = 0;
    bool dropped = false;
    for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
        ++words;
        long long position = 0, uv = 0, normal = 0;
        if (!ParseVertexRef(word, position, uv, normal)) {
            group.keys.resize(polygon.first); // the whole face goes
            return;
        }
        VertexKey key;
        key.position = ResolveIndex(position, mPositions.size());
        key.uv = ResolveIndex(uv, textureCount);
        key.normal = ResolveIndex(normal, mNormals.size());
        // Only the corner goes: with 50 positions, "1 2 3 99" leaves a triangle.
        if (key.position < 0) {
            dropped = true;
            continue;
        }
        polygon.allNormals = polygon.allNormals && key.normal >= 0;
        polygon.allUVs = polygon.allUVs && key.uv >= 0;
        group.keys.push_back(key);
    }
    if (dropped)
        Report("Face vertices outside the vertices read were dropped");
    polygon.count = static_cast<int>(group.keys.size()) - polygon.first;
    // A line that never had three words is dropped without this report.
    if (words >= 3 && polygon.count < 3)
        Report("Faces left with fewer than three vertices were dropped");
    if (polygon.count < 3) {
        group.keys.resize(polygon.first);
        return;
    }
    const YMoxTexture* texture = polygon.material >= 0 ? mSlots[polygon.material].texture : nullptr;
    // The group's flags change only for a polygon that is kept; a dropped face must not spoil
    // them.
    group.allNormals = group.allNormals && polygon.allNormals;
    if (texture)
        group.someTexture = true;
    else
        group.allTexture = false;
    group.polygons.push_back(polygon);
}

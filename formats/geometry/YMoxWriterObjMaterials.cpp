// The material part of the OBJ writer: the material library, its entries
// and the texture copies beside the .obj.
#include <string>

#include "formats/geometry/YMoxWriterObj.h"
#include "formats/geometry/YObjFormat.h"
#include "formats/geometry/YObjText.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YFileSystem.h"
#include "kernel/YPath.h"

namespace {

// The name a scene material is written under before it is made unique:
// without prefix, every blank made "_". Readers take the first word of
// "newmtl" and "usemtl" lines, so a blank left in would cut the name and
// let two materials meet under one.
std::string EntryName(const YMoxMaterial& material, bool sceneMaterial)
{
    std::string name = objtext::LineSafe(material.GetNameWithoutPrefix().Buffer());
    if (sceneMaterial)
        for (char& c : name)
            if (objtext::IsBlank(c))
                c = '_';
    return name;
}

void PutColor(YTextFileOut& out, const char* keyword, const YMoxColor& color)
{
    out.Put(keyword);
    for (double value : {color.red, color.green, color.blue}) {
        out.PutChar(' ');
        out.PutNumber(value);
    }
    out.PutChar('\n');
}

void PutValue(YTextFileOut& out, const char* keyword, double value)
{
    out.Put(keyword);
    out.PutChar(' ');
    out.PutNumber(value);
    out.PutChar('\n');
}

} // namespace

void YMoxWriterObj::OpenMaterialFile()
{
    mMtlPath = MaterialLibraryPath(mFileName);
    mMtlFileName = GetFileName(mMtlPath.c_str(), true).Buffer();
    if (!mMtl.Open(mMtlPath.c_str())) {
        Message() += "Unable to create material file \"";
        Message() += mMtlPath.c_str();
        Message() += "\".\n";
        return;
    }
    WriteHeader(mMtl, objformat::kMtlHeaderTitle);
}

bool YMoxWriterObj::CloseMaterialFile()
{
    if (!mMtl.IsOpen())
        return true;
    return mMtl.Commit();
}

void YMoxWriterObj::ReserveMaterialNames()
{
    // Every scene material keeps its own name; numbered names skip them.
    for (const Item& item : mItems)
        for (int i = 0, count = item.mesh->GetMaterialCount(0); i < count; ++i)
            if (const YMoxMaterial* material = item.mesh->GetMaterial(i, 0))
                mMaterialNames.Reserve(EntryName(*material, true));
}

void YMoxWriterObj::Select(YMoxMaterial* material, YMoxTexture* texture)
{
    if (!material)
        return;
    const auto key = std::make_pair(static_cast<const YMoxMaterial*>(material), static_cast<const YMoxTexture*>(texture));
    auto found = mEntryIndex.find(key);
    if (found == mEntryIndex.end()) {
        const bool sceneMaterial = material != mDefaultMaterial;
        const std::string wanted = EntryName(*material, sceneMaterial);
        const std::string name =
            sceneMaterial ? mMaterialNames.Claim(wanted) : mMaterialNames.MakeUnique(wanted);
        found = mEntryIndex.emplace(key, mEntries.size()).first;
        mEntries.push_back({material, texture, name});
        WriteMaterial(mEntries.back());
    }
    mObj.Put(objformat::kUseMaterial);
    mObj.PutChar(' ');
    mObj.Put(mEntries[found->second].name);
    mObj.PutChar('\n');
}

void YMoxWriterObj::WriteMaterial(const MaterialEntry& entry)
{
    if (!mMtl.IsOpen())
        return;
    mMtl.PutChar('\n');
    mMtl.Put(objformat::kNewMaterial);
    mMtl.PutChar(' ');
    mMtl.Put(entry.name);
    mMtl.PutChar('\n');
    if (entry.texture && entry.texture->GetTextureUse() == 0) {
        const std::string path = entry.texture->GetFileName();
        static_cast<void>(CopyTextureFile(path));
        mMtl.Put(objformat::kDiffuseMap);
        mMtl.PutChar(' ');
        mMtl.Put(objtext::LineSafe(GetFileName(path.c_str(), true).Buffer()));
        mMtl.PutChar('\n');
    }
    const YMoxMaterial& material = *entry.material;
    PutColor(mMtl, objformat::kAmbient, material.GetAmbient());
    PutColor(mMtl, objformat::kDiffuse, material.GetDiffuse());
    PutColor(mMtl, objformat::kSpecular, material.GetSpecular());
    mMtl.Put(objformat::kIllumination);
    mMtl.PutChar(' ');
    mMtl.PutInteger(objformat::kIlluminationHighlight);
    mMtl.PutChar('\n');
    PutValue(mMtl, objformat::kShininess, material.GetShininess() * objformat::kShininessScale);
    // "Tr" holds the opacity as this system always wrote it; "d" after it
    // holds the same for readers that take "Tr" as transparency, and the
    // later line wins there.
    PutValue(mMtl, objformat::kTransparency, material.GetOpacity());
    PutValue(mMtl, objformat::kDissolve, material.GetOpacity());
}

bool YMoxWriterObj::CopyTextureFile(const std::string& texturePath)
{
    const std::string target =
        MakeAbsolutePath(ObjFolder().c_str(), GetFileName(texturePath.c_str(), true).Buffer()).Buffer();
    const auto copied = mCopiedTextures.find(target);
    if (copied != mCopiedTextures.end()) {
        if (copied->second == texturePath)
            return true;
        // Two images of one file name: the first one copied stays.
        Message() += "Texture file \"";
        Message() += texturePath.c_str();
        Message() += "\" not copied: \"";
        Message() += target.c_str();
        Message() += "\" holds \"";
        Message() += copied->second.c_str();
        Message() += "\".\n";
        return false;
    }
    if (FileExists(target.c_str())) {
        mCopiedTextures.emplace(target, texturePath);
        return true;
    }
    if (!FileExists(texturePath.c_str())) {
        Message() += objformat::kTextureMissing;
        Message() += texturePath.c_str();
        Message() += "\".\n";
        return false;
    }
    if (!CopyFileContents(target.c_str(), texturePath.c_str())) {
        Message() += objformat::kTextureNotWritten;
        Message() += target.c_str();
        Message() += "\".\n";
        return false;
    }
    mCopiedTextures.emplace(target, texturePath);
    return true;
}

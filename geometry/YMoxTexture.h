// The texture: one image map and how a surface shows it.
//
// YMoxTexture (object kind 2, prefix "Texture::") keeps the image's file
// name, relative file name and media name (the clip it comes from), its
// placement (mapping type and planar normal, UV translation, rotation and
// scaling on the default take, model UV translation and scaling, swap, wrap
// modes, cropping), its use (texture use, blend mode, alpha source, material
// mode) and an animatable alpha. Use, blend, material mode, swap, wrap modes
// and the current mapping type live in the property set,
// YMoxTextureProperties; the rest in the texture. The take nodes carry the
// channels "Translation", "Rotation", "Scaling" and "Alpha", which are not
// bound to the properties: the default-take setters write both.
//
// A video clip's property set connected as the first source of the
// texture's set gives the texture its picture: the two keep their file
// names equal (YMoxVideo.h). The texture's set connected as a source of a
// node's set registers the texture in the node's scene.
//
// Duplicate test (IsSameAs): names without their trailing run of digits and
// blanks, the default-take values compared, every setting the writers
// store, wrap and blend modes and the relative file name included, so that
// the reader never merges textures that differ.
//
// All textures share one error holder ("Take node error"), in which the
// take-node operations of the base record their failures. Made, owned and
// deleted by the object manager (CreateTexture).
#pragma once

#include "kernel/YError.h"
#include "kernel/YString.h"
#include "kernel/YVector.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YPropertyObjectList.h"
#include "object/YTypedProperty.h"
#include "scene/YMoxTakeNodeContainer.h"

class YMoxSceneRegistry;
class YMoxTexture;
class YMoxVideo;

// Values of the property set's enumerations; the texts are those of
// GetTexturePropertyText.
enum EMoxTextureTypeUse : int32_t {};      // "TextureTypeUse": 0 "Color" .. 5 "Bump Map (NormalMap)"
enum EMoxTextureBlendMode : int32_t {};    // "CurrentTextureBlendMode": 0 "Translucent" .. 3 "Modulate2"
enum EMoxTextureMappingType : int32_t {};  // "CurrentMappingType": 0 "UV" .. 10 "None"
enum EMoxTextureWrapMode : int32_t {};     // "WrapModeU", "WrapModeV": 0 "Repeat", 1 "Clamp"

// The text of a value of the named enumeration property; null outside its
// list or for another property.
const char* GetTexturePropertyText(const char* property, int value);

// The texture's mapping types (GetMappingType) and what they show as
// "CurrentMappingType"; -1 for a planar mapping, whose shown value follows
// the planar normal.
enum EMoxTextureMapping : int { eMoxMappingNone = 0, eMoxMappingPlanar = 1, eMoxMappingUV = 6 };
int GetShownMappingType(int mappingType);
// "CurrentMappingType" of a planar mapping on the normal (0 X, 1 Y, 2 Z);
// -1 for other normals.
int GetShownPlanarMappingType(int normal);
// Texture use (0 standard, 1 shadow map, 2 light map, 3 spherical
// reflection map, 4 sphere map, 5 bump map) to "TextureTypeUse" and back;
// any other value gives 0.
int GetTextureTypeUseOfUse(int use);
int GetTextureUseOfTypeUse(int typeUse);

// The property set of a texture, in list order: "Translation", "Rotation",
// "Scaling" (data type "Vector"), "Texture alpha" (data type "Number"),
// animatable and animated; then the plain "TextureTypeUse",
// "CurrentTextureBlendMode" (enums), "UseMaterial", "UseMipMap" (bool),
// "CurrentMappingType" (enum), "UVSwap" (bool), "WrapModeU", "WrapModeV"
// (enums), "TextureRotationPivot", "TextureScalingPivot" (Vector3D) and
// "VideoProperty" (a list of texture sets, which nothing connects to).
class YMoxTextureProperties : public YMoxPropertyHandler {
    Y_CLASS_DECLARE(YMoxTextureProperties)

public:
    // The owner is borrowed (may be null).
    explicit YMoxTextureProperties(YMoxTexture* owner);
    ~YMoxTextureProperties() override;
    YMoxTextureProperties(const YMoxTextureProperties&) = delete;
    YMoxTextureProperties& operator=(const YMoxTextureProperties&) = delete;

    YMoxTexture* GetOwner() const { return mOwner; }

    // On becoming the source of a new connection, the texture registers in
    // the scene of the destination's node.
    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override;
    void UserPropertyChanged(YMoxUserProperty* userProperty) override;

    // The animatable properties (owned by the set's list).
    YProperty* GetTranslationProperty() const { return mTranslation; }
    YProperty* GetRotationProperty() const { return mRotation; }
    YProperty* GetScalingProperty() const { return mScaling; }
    YProperty* GetAlphaProperty() const { return mAlpha; }

    // Bound setters and getters: stored unchanged; the pivots as (x, y, z, 1).
    void SetTextureTypeUse(EMoxTextureTypeUse value) { StoreAttributeValue(mTextureTypeUse, value); }
    EMoxTextureTypeUse GetTextureTypeUse() const { return mTextureTypeUse.GetStored(); }
    void SetBlendMode(EMoxTextureBlendMode value) { StoreAttributeValue(mBlendMode, value); }
    EMoxTextureBlendMode GetBlendMode() const { return mBlendMode.GetStored(); }
    void SetUseMaterial(bool value) { StoreAttributeValue(mUseMaterial, value); }
    bool GetUseMaterial() const { return mUseMaterial.GetStored(); }
    void SetUseMipMap(bool value) { StoreAttributeValue(mUseMipMap, value); }
    bool GetUseMipMap() const { return mUseMipMap.GetStored(); }
    void SetMappingType(EMoxTextureMappingType value) { StoreAttributeValue(mMappingType, value); }
    EMoxTextureMappingType GetMappingType() const { return mMappingType.GetStored(); }
    void SetUVSwap(bool value) { StoreAttributeValue(mUVSwap, value); }
    bool GetUVSwap() const { return mUVSwap.GetStored(); }
    void SetWrapModeU(EMoxTextureWrapMode value) { StoreAttributeValue(mWrapModeU, value); }
    EMoxTextureWrapMode GetWrapModeU() const { return mWrapModeU.GetStored(); }
    void SetWrapModeV(EMoxTextureWrapMode value) { StoreAttributeValue(mWrapModeV, value); }
    EMoxTextureWrapMode GetWrapModeV() const { return mWrapModeV.GetStored(); }
    void SetRotationPivot(const YVector4& value) { StoreAttributeValue(mRotationPivot, value); }
    YVector4 GetRotationPivot() const { return mRotationPivot.GetStored(); }
    void SetScalingPivot(const YVector4& value) { StoreAttributeValue(mScalingPivot, value); }
    YVector4 GetScalingPivot() const { return mScalingPivot.GetStored(); }
    YPropertyObjectList& VideoProperty() { return mVideoProperty; }

private:
    friend class YMoxTexture;

    template <class T, class V>
    static void StoreAttributeValue(YTypedProperty<T>& property, const V& value)
    {
        YPropertyTraits<T>::Copy(const_cast<typename YTypedProperty<T>::Value&>(property.GetStored()), value);
    }
    const char* TypeUseText(int value) const { return GetTexturePropertyText("TextureTypeUse", value); }
    const char* BlendModeText(int value) const { return GetTexturePropertyText("CurrentTextureBlendMode", value); }
    const char* MappingTypeText(int value) const { return GetTexturePropertyText("CurrentMappingType", value); }
    const char* WrapModeText(int value) const { return GetTexturePropertyText("WrapModeU", value); }
    YProperty* CreateAnimatable(const char* name, const char* dataTypeName);
    void AddPlainProperties();
    void AddVideoList();

    YProperty* mTranslation = nullptr; // borrowed: in the set's list
    YProperty* mRotation = nullptr;    // borrowed
    YProperty* mScaling = nullptr;     // borrowed
    YProperty* mAlpha = nullptr;       // borrowed
    YTypedProperty<EMoxTextureTypeUse> mTextureTypeUse;
    YTypedProperty<EMoxTextureBlendMode> mBlendMode;
    YTypedProperty<bool> mUseMaterial;
    YTypedProperty<bool> mUseMipMap;
    YTypedProperty<EMoxTextureMappingType> mMappingType;
    YTypedProperty<bool> mUVSwap;
    YTypedProperty<EMoxTextureWrapMode> mWrapModeU;
    YTypedProperty<EMoxTextureWrapMode> mWrapModeV;
    YTypedProperty<YPropertyKind::Vector3D> mRotationPivot;
    YTypedProperty<YPropertyKind::Vector3D> mScalingPivot;
    YPropertyObjectList mVideoProperty;
    YMoxTexture* mOwner; // borrowed
};

class YMoxTexture : public YMoxTakeNodeContainer {
public:
    // The name is taken as given (the manager prefixes it); a new property
    // set, the default take, the defaults.
    YMoxTexture(YMoxObjectManager* manager, const char* name);
    ~YMoxTexture() override;

    // The texture whose property set the plug is, or null.
    static YMoxTexture* FromPlug(YPlug* plug);

    int GetObjectKind() const override { return eMoxKindTexture; }
    YMoxPropertyHandler* GetProperties() override { return mProperties.get(); }
    YMoxTextureProperties* GetTextureProperties() const { return mProperties.get(); }
    // The texture type name; no flags.
    YString GetTypeName() const override { return mTextureTypeName; }
    YStringList GetTypeFlags() const override { return YStringList(); }
    // "Translation", "Rotation", "Scaling" (X, Y, Z) and "Alpha", unbound.
    void CreateTakeNodeChannels(YMoxTakeNode* takeNode) override;

    // The defaults (see the source); the mapping type is stored without
    // changing "CurrentMappingType".
    void InitDefaults();
    // A fresh default take, then the defaults: the file and media names,
    // "UseMipMap", the pivots and "CurrentMappingType" stay.
    void Reset();

    static int GetClassId() { return YMoxTextureProperties::StaticClassId(); }
    static YError& GetError();
    static int GetLastErrorID() { return GetError().GetLastErrorID(); }
    static const char* GetLastErrorString() { return GetError().GetLastErrorString(); }

    // Every value of the other: take nodes, names, file names (empty ones
    // too), settings, pivots and property values. Onto itself: nothing.
    YMoxTexture& Copy(const YMoxTexture& other);
    // Whether the reader may take the other for this one (file comment).
    bool IsSameAs(const YMoxTexture& other) const;

    // --- files and names ---------------------------------------------------------------
    // False for null or empty (nothing changes); otherwise stores it and
    // passes it to the clip feeding the texture when the clip's differs.
    [[nodiscard]] bool SetFileName(const char* name);
    const char* GetFileName() const { return mFileName.Buffer(); }
    [[nodiscard]] bool SetRelativeFileName(const char* name);
    const char* GetRelativeFileName() const { return mRelativeFileName.Buffer(); }
    void SetMediaName(const char* name) { mMediaName = YString(name); }
    const YString& GetMediaName() const { return mMediaName; }
    const YString& GetTextureTypeName() const { return mTextureTypeName; }
    // The clip whose property set is the first source of this texture's,
    // while that connection lasts; null otherwise.
    YMoxVideo* GetVideo() const;
    // A texture in a scene brings its clip along: lists the clip in the
    // registry unless it is listed there already (so never twice).
    void RegisterVideoIn(YMoxSceneRegistry& registry) const;

    // --- placement and use ---------------------------------------------------------------
    void SetSwapUV(bool on) { mProperties->SetUVSwap(on); }
    bool GetSwapUV() const { return mProperties->GetUVSwap(); }
    void SetAlphaSource(int source) { mAlphaSource = source; }
    int GetAlphaSource() const { return mAlphaSource; }
    // The arguments become cropping 1, 3, 2 and 4, in that order.
    void SetCropping(int a, int b, int c, int d);
    // Cropping 1 to 4 as given: the order the files store them in, which the
    // readers use.
    void SetStoredCropping(int c1, int c2, int c3, int c4);
    int GetCropping1() const { return mCropping[0]; }
    int GetCropping2() const { return mCropping[1]; }
    int GetCropping3() const { return mCropping[2]; }
    int GetCropping4() const { return mCropping[3]; }
    // Store the value and update "CurrentMappingType" (the normal only for a
    // planar mapping).
    void SetMappingType(int type);
    int GetMappingType() const { return mMappingType; }
    void SetPlanarMappingNormal(int normal);
    int GetPlanarMappingNormal() const { return mPlanarNormal; }
    // 0 uses the material ("UseMaterial" true); any other value does not.
    void SetMaterialMode(int mode) { mProperties->SetUseMaterial(mode == 0); }
    int GetMaterialMode() const { return mProperties->GetUseMaterial() ? 0 : 1; }
    void SetTextureUse(int use);
    int GetTextureUse() const;
    void SetWrapMode(int u, int v);
    int GetWrapModeU() const { return mProperties->GetWrapModeU(); }
    int GetWrapModeV() const { return mProperties->GetWrapModeV(); }
    void SetBlendMode(int mode);
    int GetBlendMode() const;
    void SetModelUVTranslation(const YVector2& value) { mModelUVTranslation = value; }
    const YVector2& GetModelUVTranslation() const { return mModelUVTranslation; }
    void SetModelUVScaling(const YVector2& value) { mModelUVScaling = value; }
    const YVector2& GetModelUVScaling() const { return mModelUVScaling; }

    // --- default-take values ----------------------------------------------------------------
    // x, y, z into the default take's curves as floats, then (x, y, z, 1)
    // into the property of the same name; the getters read the curves (the
    // property without a default take).
    void SetDefaultT(const YVector4& value);
    void SetDefaultR(const YVector4& value);
    void SetDefaultS(const YVector4& value);
    YVector4 GetDefaultT() const;
    YVector4 GetDefaultR() const;
    YVector4 GetDefaultS() const;
    // The curve as a float and "Texture alpha" exactly; the getter reads the
    // property.
    void SetDefaultAlpha(double alpha);
    double GetDefaultAlpha() const;
    void SetTranslation(double u, double v) { SetDefaultT(YVector4(u, v, 0.0, 1.0)); }
    double GetTranslationU() const { return GetDefaultT().x; }
    double GetTranslationV() const { return GetDefaultT().y; }
    void SetRotation(double u, double v, double w) { SetDefaultR(YVector4(u, v, w, 1.0)); }
    double GetRotationU() const { return GetDefaultR().x; }
    double GetRotationV() const { return GetDefaultR().y; }
    double GetRotationW() const { return GetDefaultR().z; }
    void SetScale(double u, double v) { SetDefaultS(YVector4(u, v, 1.0, 1.0)); }
    double GetScaleU() const { return GetDefaultS().x; }
    double GetScaleV() const { return GetDefaultS().y; }

    // The two reserved values (1 after the defaults), copied and compared.
    int GetReservedValue(int index) const { return index == 0 ? mReserved[0] : mReserved[1]; }

private:
    // A clip stores its names in the textures it feeds (YMoxVideo.cpp).
    friend class YMoxVideo;

    // The default take's curves of one of the three vectors (first
    // channel: X), and the vector's property.
    void SetDefaultVector(ETakeChannel first, YProperty* property, const YVector4& value);
    YVector4 GetDefaultVector(ETakeChannel first, YProperty* property) const;
    // The first name stored again, passed to the clip when its own differs.
    void PassFileNameToVideo();
    void PassRelativeFileNameToVideo();
    void CopySettings(const YMoxTexture& other);

    int32_t mReserved[2] = {1, 1};
    int32_t mCropping[4] = {0, 0, 0, 0};
    int32_t mAlphaSource = 0;
    int32_t mMappingType = eMoxMappingUV;
    int32_t mPlanarNormal = 0;
    YString mFileName;
    YString mRelativeFileName;
    YString mMediaName;
    YString mTextureTypeName;
    YVector2 mModelUVScaling{1.0, 1.0};
    YVector2 mModelUVTranslation;
    YPlugPtr<YMoxTextureProperties> mProperties;
};

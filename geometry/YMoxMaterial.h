// The material: how a surface shades.
//
// YMoxMaterial (object kind 3, prefix "Material::") has four colours
// (emissive, ambient, diffuse, specular), opacity, shininess and
// reflectivity, a shading model name ("phong") and a multi-layer flag. The
// seven values are animated: channels of every take node, bound on the
// default take to the seven properties of the property set,
// YMoxMaterialProperties, so that a default-take setter, which writes the
// curve as a float, sets the property as well. The object's interface
// speaks of opacity, shininess and reflectivity in 0..1, clamped on the way
// in (NaN becomes 0); the "Shininess" channel and property hold the
// shininess times 128.
//
// A copy takes the other's take nodes with the bindings moved to the copied
// curves, its property values, its shading model and its multi-layer flag.
// The material's set connected as a source of a node's set registers the
// material in the node's scene. Made, owned and deleted by the object manager
// (CreateMaterial), which releases the set (disconnecting it) first.
#pragma once

#include "kernel/YError.h"
#include "kernel/YString.h"
#include "kernel/YVector.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YTypedProperty.h"
#include "scene/YMoxTakeNodeContainer.h"

class YMoxMaterial;

// The property set of a material: "Emissive", "Ambient", "Diffuse",
// "Specular" (ColorRGB), "Opacity", "Reflectivity", "Shininess" (double),
// plain until the first take node's channels flag them animatable and
// animated.
class YMoxMaterialProperties : public YMoxPropertyHandler {
    Y_CLASS_DECLARE(YMoxMaterialProperties)

public:
    // The owner is borrowed (may be null). Values (0, 0, 0), (0.2, 0.2,
    // 0.2), (0.8, 0.8, 0.8), (0.2, 0.2, 0.2), 1, 0.3 and 6.4.
    explicit YMoxMaterialProperties(YMoxMaterial* owner);
    ~YMoxMaterialProperties() override;
    YMoxMaterialProperties(const YMoxMaterialProperties&) = delete;
    YMoxMaterialProperties& operator=(const YMoxMaterialProperties&) = delete;

    YMoxMaterial* GetOwner() const { return mOwner; }

    // On becoming the source of a new connection, the material registers in
    // the scene of the destination's node.
    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override;
    void UserPropertyChanged(YMoxUserProperty* userProperty) override;

    // Bound setters and getters: the colours by their three components.
    void SetEmissive(const YMoxColor& value) { Store(mEmissive, value); }
    YMoxColor GetEmissive() const { return mEmissive.GetStored(); }
    void SetAmbient(const YMoxColor& value) { Store(mAmbient, value); }
    YMoxColor GetAmbient() const { return mAmbient.GetStored(); }
    void SetDiffuse(const YMoxColor& value) { Store(mDiffuse, value); }
    YMoxColor GetDiffuse() const { return mDiffuse.GetStored(); }
    void SetSpecular(const YMoxColor& value) { Store(mSpecular, value); }
    YMoxColor GetSpecular() const { return mSpecular.GetStored(); }
    void SetOpacity(double value) { Store(mOpacity, value); }
    double GetOpacity() const { return mOpacity.GetStored(); }
    void SetReflectivity(double value) { Store(mReflectivity, value); }
    double GetReflectivity() const { return mReflectivity.GetStored(); }
    void SetShininess(double value) { Store(mShininess, value); }
    double GetShininess() const { return mShininess.GetStored(); }

private:
    friend class YMoxMaterial;

    template <class T, class V>
    static void Store(YTypedProperty<T>& property, const V& value)
    {
        YPropertyTraits<T>::Copy(const_cast<typename YTypedProperty<T>::Value&>(property.GetStored()), value);
    }

    YTypedProperty<YPropertyKind::ColorRGB> mEmissive;
    YTypedProperty<YPropertyKind::ColorRGB> mAmbient;
    YTypedProperty<YPropertyKind::ColorRGB> mDiffuse;
    YTypedProperty<YPropertyKind::ColorRGB> mSpecular;
    YTypedProperty<double> mOpacity;
    YTypedProperty<double> mReflectivity;
    YTypedProperty<double> mShininess;
    YMoxMaterial* mOwner; // borrowed
};

class YMoxMaterial : public YMoxTakeNodeContainer {
public:
    // The name is taken as given (the manager prefixes it); a new property
    // set, the default take with its channels bound, the defaults.
    YMoxMaterial(YMoxObjectManager* manager, const char* name);
    ~YMoxMaterial() override;

    // The material whose property set the plug is, or null.
    static YMoxMaterial* FromPlug(YPlug* plug);

    // Releases the property set: disconnects it, removes its properties.
    void Destroy() override;
    int GetObjectKind() const override { return eMoxKindMaterial; }
    YMoxPropertyHandler* GetProperties() override { return mProperties.get(); }
    YMoxMaterialProperties* GetMaterialProperties() const { return mProperties.get(); }
    // The "Shininess" channel and property hold the 0..1 shininess times this.
    static constexpr double kShininessScale = 128.0;
    // Empty name and flags.
    YString GetTypeName() const override { return YString(); }
    YStringList GetTypeFlags() const override { return YStringList(); }
    // "Emissive", "Ambient", "Diffuse", "Specular" (X, Y, Z), "Opacity",
    // "Reflectivity", "Shininess" from the property values; bound on the
    // default take.
    void CreateTakeNodeChannels(YMoxTakeNode* takeNode) override;

    // Shading model "phong", multi-layer off.
    void InitDefaults();
    // A fresh default take built from the current values, then the
    // defaults.
    void Reset();

    static int GetClassId() { return YMoxMaterialProperties::StaticClassId(); }
    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

    // The other's take nodes (bindings moved to the copies), property
    // values, names, shading model and multi-layer flag. Onto itself:
    // nothing.
    YMoxMaterial& Copy(const YMoxMaterial& other);
    // Names byte for byte, the four colours, opacity, shininess and
    // reflectivity exactly (NaN matches anything), the shading models
    // without regard to case; not the multi-layer flag.
    bool IsSameAs(const YMoxMaterial& other) const;

    void SetShadingModel(const char* model) { mShadingModel = YString(model); }
    const char* GetShadingModel() const { return mShadingModel.Buffer(); }
    void SetMultiLayer(bool on) { mMultiLayer = on; }
    bool GetMultiLayer() const { return mMultiLayer; }

    // --- default-take values (curves as floats; the getters read the curves,
    // or the properties without a default take) -----------------------------------------
    void SetDefaultEmissive(double red, double green, double blue);
    void SetDefaultAmbient(double red, double green, double blue);
    void SetDefaultDiffuse(double red, double green, double blue);
    void SetDefaultSpecular(double red, double green, double blue);
    YMoxColor GetDefaultEmissive() const;
    YMoxColor GetDefaultAmbient() const;
    YMoxColor GetDefaultDiffuse() const;
    YMoxColor GetDefaultSpecular() const;
    void SetDefaultOpacity(double opacity);
    double GetOpacity() const;
    // Stores the clamped value times 128; reads the value divided by 128,
    // clamped to 0..1.
    void SetDefaultShininess(double shininess);
    double GetShininess() const;
    void SetDefaultReflectivity(double reflectivity);
    double GetReflectivity() const;

    // The colour forms (alpha ignored going in, 1 coming out).
    void SetEmissive(const YMoxColor& color) { SetDefaultEmissive(color.red, color.green, color.blue); }
    void SetAmbient(const YMoxColor& color) { SetDefaultAmbient(color.red, color.green, color.blue); }
    void SetDiffuse(const YMoxColor& color) { SetDefaultDiffuse(color.red, color.green, color.blue); }
    void SetSpecular(const YMoxColor& color) { SetDefaultSpecular(color.red, color.green, color.blue); }
    YMoxColor GetEmissive() const { return GetDefaultEmissive(); }
    YMoxColor GetAmbient() const { return GetDefaultAmbient(); }
    YMoxColor GetDiffuse() const { return GetDefaultDiffuse(); }
    YMoxColor GetSpecular() const { return GetDefaultSpecular(); }
    void SetOpacity(double opacity) { SetDefaultOpacity(opacity); }
    void SetShininess(double shininess) { SetDefaultShininess(shininess); }
    void SetReflectivity(double reflectivity) { SetDefaultReflectivity(reflectivity); }

private:
    // The default take's curves from the first channel on; the property
    // when a curve is missing.
    void SetDefaultValues(ETakeChannel first, int count, const double* values, YProperty& property);
    void GetDefaultValues(ETakeChannel first, int count, double* values, YProperty& property) const;
    void SetDefaultColor(ETakeChannel first, YProperty& property, double red, double green, double blue);
    YMoxColor GetDefaultColor(ETakeChannel first, YProperty& property) const;
    double GetDefaultNumber(ETakeChannel channel, YProperty& property) const;
    void SetDefaultNumber(ETakeChannel channel, YProperty& property, double value);

    YPlugPtr<YMoxMaterialProperties> mProperties;
    YString mShadingModel;
    YError mError;
    bool mMultiLayer = false;
};

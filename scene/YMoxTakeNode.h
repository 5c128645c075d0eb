// One take of one animatable scene object.
//
// A take is one named version of a scene's animation. YMoxTakeNode holds the
// take's name and the root of the object's channel tree for that take (a
// YFCurveNode named "Defaults" without a data type), whose leaves carry the
// animation curves. The take node owns the whole tree; the take-node
// container (YMoxTakeNodeContainer.h) owns the take nodes, one per take.
//
// The fixed channel getters reach the usual curves by a path of up to three
// names (group, channel, component); every path lives in one table
// (kTakeChannelPaths in YMoxTakeNode.cpp). A lookup searches the whole
// sub-tree below each level, ignoring case; "T", "R" and "S" also match the
// translation, rotation and scaling channels by data type.
//
// Failures: a lookup that finds no curve records code 0 ("Curve not found")
// in the take node's own error holder and answers null; nothing changes.
#pragma once

#include <cstdint>
#include <memory>

#include "animation/YFCurveNode.h"
#include "animation/YFCurveNodeName.h"
#include "kernel/YError.h"
#include "kernel/YErrorOnDemand.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"

class YDataType;
class YFCurve;
class YMoxTakeNodeContainer;
class YMoxUserProperty;

// The channel of a property: "Lcl Translation", "Lcl Rotation" and
// "Lcl Scaling" live in the channels "T", "R" and "S"; every other property
// in the channel of its own name.
const char* GetPropertyChannelName(const char* propertyName);
// The channel of a property in a take's tree: "T", "R" or "S" wherever it
// lies (under "Transform" on a node) for the three "Lcl" names, and the
// root's child of the property's whole name (ignoring case) for any other.
// The component channels of other properties ("X", "Y", ...) never stand
// for a property, and a name is never read as a path. Null when missing.
YFCurveNode* FindPropertyChannel(YFCurveNode* root, const char* propertyName);
// The root's child of that whole name, ignoring case; null when missing.
YFCurveNode* FindRootChannel(YFCurveNode* root, const char* name);

// The curves with a fixed path, in the order of kTakeChannelPaths.
enum class ETakeChannel : int {
    eTranslationX, eTranslationY, eTranslationZ,
    eRotationX, eRotationY, eRotationZ,
    eScalingX, eScalingY, eScalingZ,
    eVisibility,
    eColorR, eColorG, eColorB,
    eIntensity, eConeAngle, eFog,
    eFieldOfView, eFieldOfViewX, eFieldOfViewY,
    eOpticalCenterX, eOpticalCenterY,
    eRoll, eTurnTable,
    eBackgroundColorR, eBackgroundColorG, eBackgroundColorB,
    eCameraIndex, eOcclusion,
    eIKReachTranslation, eIKReachRotation,
    eTextureTranslationX, eTextureTranslationY, eTextureTranslationZ,
    eTextureRotationX, eTextureRotationY, eTextureRotationZ,
    eTextureScalingX, eTextureScalingY, eTextureScalingZ,
    eTextureAlpha,
    eMaterialEmissiveR, eMaterialEmissiveG, eMaterialEmissiveB,
    eMaterialAmbientR, eMaterialAmbientG, eMaterialAmbientB,
    eMaterialDiffuseR, eMaterialDiffuseG, eMaterialDiffuseB,
    eMaterialSpecularR, eMaterialSpecularG, eMaterialSpecularB,
    eMaterialOpacity, eMaterialReflectivity, eMaterialShininess,
    eCount
};

// A fixed path: null levels are skipped; with byType set the last name is
// the name of a data type, found by type instead of by channel name.
struct YTakeChannelPath {
    const char* group;
    const char* channel;
    const char* component;
    bool byType;
};
const YTakeChannelPath& GetTakeChannelPath(ETakeChannel channel);

class YMoxTakeNode {
public:
    // Error codes of the take node's holder.
    enum EError { eCurveNotFound = 0, eErrorCount };

    // The name and an empty root channel "Defaults".
    explicit YMoxTakeNode(const char* name);
    // The same name and a deep copy of the other's channel tree, curves and
    // keys included: the copy owns separate curves.
    YMoxTakeNode(const YMoxTakeNode& other);
    YMoxTakeNode& operator=(const YMoxTakeNode&) = delete;
    ~YMoxTakeNode();

    // Renames the take node; the container that holds it looks it up by the
    // new name from then on. False, with the old name kept and nothing
    // heard, when there is no memory for the new name.
    [[nodiscard]] bool SetName(const char* name);
    const YString& GetName() const { return mName.Get(); }
    YFCurveNode* GetCurveNode() const { return mRoot.get(); }

    // Widens start and stop by the key range of every curve of the tree;
    // false (both unchanged) when the tree has no key.
    [[nodiscard]] bool GetAnimationInterval(YTime& start, YTime& stop) const;

    // The curve at the path (null names skip their level), or null with
    // code 0.
    YFCurve* GetCurve(const char* group, const char* channel, const char* component);
    // As GetCurve, the last level being the first channel of that data type
    // below the one reached, depth first (null skips it).
    YFCurve* GetCurveByType(const char* group, const char* channel, const YDataType* dataType);
    // Whether the curve found the same way exists and has a key.
    bool IsCurveAnimated(const char* group, const char* channel, const char* component);
    bool IsCurveAnimatedByType(const char* group, const char* channel, const YDataType* dataType);
    // The curve of one of the fixed paths.
    YFCurve* GetChannelCurve(ETakeChannel channel);

    // The curve of a user property's channel: the channel's own curve for
    // component 0 when it has no children, else the curve of the child at
    // the component index. Null with code 0 otherwise (also for a null user
    // property).
    YFCurve* GetUserPropertyCurve(const YMoxUserProperty* userProperty, int component);

    // Rotates the take's translation animation by the Euler rotation
    // (degrees): the key-less values and, at every key time of any of the
    // three translation curves, the translation evaluated there become
    // cubic keys with automatic tangents on all three curves. False, and
    // nothing changed, when a translation curve is missing.
    [[nodiscard]] bool TransformTranslationCurves(YVector4 rotation);

    YError& GetError();
    int GetLastErrorID() const;
    const char* GetLastErrorString() const;

    // --- fixed channel getters (paths in kTakeChannelPaths) ---------------------
    YFCurve* GetTranslationX() { return GetChannelCurve(ETakeChannel::eTranslationX); }
    YFCurve* GetTranslationY() { return GetChannelCurve(ETakeChannel::eTranslationY); }
    YFCurve* GetTranslationZ() { return GetChannelCurve(ETakeChannel::eTranslationZ); }
    YFCurve* GetRotationX() { return GetChannelCurve(ETakeChannel::eRotationX); }
    YFCurve* GetRotationY() { return GetChannelCurve(ETakeChannel::eRotationY); }
    YFCurve* GetRotationZ() { return GetChannelCurve(ETakeChannel::eRotationZ); }
    YFCurve* GetScalingX() { return GetChannelCurve(ETakeChannel::eScalingX); }
    YFCurve* GetScalingY() { return GetChannelCurve(ETakeChannel::eScalingY); }
    YFCurve* GetScalingZ() { return GetChannelCurve(ETakeChannel::eScalingZ); }
    YFCurve* GetVisibility() { return GetChannelCurve(ETakeChannel::eVisibility); }
    YFCurve* GetColorR() { return GetChannelCurve(ETakeChannel::eColorR); }
    YFCurve* GetColorG() { return GetChannelCurve(ETakeChannel::eColorG); }
    YFCurve* GetColorB() { return GetChannelCurve(ETakeChannel::eColorB); }
    YFCurve* GetIntensity() { return GetChannelCurve(ETakeChannel::eIntensity); }
    YFCurve* GetConeAngle() { return GetChannelCurve(ETakeChannel::eConeAngle); }
    YFCurve* GetFog() { return GetChannelCurve(ETakeChannel::eFog); }
    YFCurve* GetFieldOfView() { return GetChannelCurve(ETakeChannel::eFieldOfView); }
    YFCurve* GetFieldOfViewX() { return GetChannelCurve(ETakeChannel::eFieldOfViewX); }
    YFCurve* GetFieldOfViewY() { return GetChannelCurve(ETakeChannel::eFieldOfViewY); }
    YFCurve* GetOpticalCenterX() { return GetChannelCurve(ETakeChannel::eOpticalCenterX); }
    YFCurve* GetOpticalCenterY() { return GetChannelCurve(ETakeChannel::eOpticalCenterY); }
    YFCurve* GetRoll() { return GetChannelCurve(ETakeChannel::eRoll); }
    YFCurve* GetTurnTable() { return GetChannelCurve(ETakeChannel::eTurnTable); }
    YFCurve* GetBackgroundColorR() { return GetChannelCurve(ETakeChannel::eBackgroundColorR); }
    YFCurve* GetBackgroundColorG() { return GetChannelCurve(ETakeChannel::eBackgroundColorG); }
    YFCurve* GetBackgroundColorB() { return GetChannelCurve(ETakeChannel::eBackgroundColorB); }
    YFCurve* GetCameraIndex() { return GetChannelCurve(ETakeChannel::eCameraIndex); }
    YFCurve* GetOcclusion() { return GetChannelCurve(ETakeChannel::eOcclusion); }
    YFCurve* GetIKReachTranslation() { return GetChannelCurve(ETakeChannel::eIKReachTranslation); }
    YFCurve* GetIKReachRotation() { return GetChannelCurve(ETakeChannel::eIKReachRotation); }
    YFCurve* GetTextureTranslationX() { return GetChannelCurve(ETakeChannel::eTextureTranslationX); }
    YFCurve* GetTextureTranslationY() { return GetChannelCurve(ETakeChannel::eTextureTranslationY); }
    YFCurve* GetTextureTranslationZ() { return GetChannelCurve(ETakeChannel::eTextureTranslationZ); }
    YFCurve* GetTextureRotationX() { return GetChannelCurve(ETakeChannel::eTextureRotationX); }
    YFCurve* GetTextureRotationY() { return GetChannelCurve(ETakeChannel::eTextureRotationY); }
    YFCurve* GetTextureRotationZ() { return GetChannelCurve(ETakeChannel::eTextureRotationZ); }
    YFCurve* GetTextureScalingX() { return GetChannelCurve(ETakeChannel::eTextureScalingX); }
    YFCurve* GetTextureScalingY() { return GetChannelCurve(ETakeChannel::eTextureScalingY); }
    YFCurve* GetTextureScalingZ() { return GetChannelCurve(ETakeChannel::eTextureScalingZ); }
    YFCurve* GetTextureAlpha() { return GetChannelCurve(ETakeChannel::eTextureAlpha); }
    YFCurve* GetMaterialEmissiveR() { return GetChannelCurve(ETakeChannel::eMaterialEmissiveR); }
    YFCurve* GetMaterialEmissiveG() { return GetChannelCurve(ETakeChannel::eMaterialEmissiveG); }
    YFCurve* GetMaterialEmissiveB() { return GetChannelCurve(ETakeChannel::eMaterialEmissiveB); }
    YFCurve* GetMaterialAmbientR() { return GetChannelCurve(ETakeChannel::eMaterialAmbientR); }
    YFCurve* GetMaterialAmbientG() { return GetChannelCurve(ETakeChannel::eMaterialAmbientG); }
    YFCurve* GetMaterialAmbientB() { return GetChannelCurve(ETakeChannel::eMaterialAmbientB); }
    YFCurve* GetMaterialDiffuseR() { return GetChannelCurve(ETakeChannel::eMaterialDiffuseR); }
    YFCurve* GetMaterialDiffuseG() { return GetChannelCurve(ETakeChannel::eMaterialDiffuseG); }
    YFCurve* GetMaterialDiffuseB() { return GetChannelCurve(ETakeChannel::eMaterialDiffuseB); }
    YFCurve* GetMaterialSpecularR() { return GetChannelCurve(ETakeChannel::eMaterialSpecularR); }
    YFCurve* GetMaterialSpecularG() { return GetChannelCurve(ETakeChannel::eMaterialSpecularG); }
    YFCurve* GetMaterialSpecularB() { return GetChannelCurve(ETakeChannel::eMaterialSpecularB); }
    YFCurve* GetMaterialOpacity() { return GetChannelCurve(ETakeChannel::eMaterialOpacity); }
    YFCurve* GetMaterialReflectivity() { return GetChannelCurve(ETakeChannel::eMaterialReflectivity); }
    YFCurve* GetMaterialShininess() { return GetChannelCurve(ETakeChannel::eMaterialShininess); }

private:
    friend class YMoxTakeNodeContainer; // sets and clears mOwner

    // The channel reached from the root by the non-null names, or null.
    YFCurveNode* FindChannel(const char* group, const char* channel) const;
    // The channel's curve, or null with code 0.
    YFCurve* CurveOrError(const YFCurveNode* channel);

    // Shared with every take node of the same name, as channel names are.
    YFCurveNodeName mName;
    YFCurveNodePtr mRoot; // owned: the whole channel tree
    // Made by the first failure or request: most take nodes never fail.
    YErrorOnDemand mError;
    // The container holding the take node, or null (a copy, or one taken
    // out); borrowed.
    YMoxTakeNodeContainer* mOwner = nullptr;
};

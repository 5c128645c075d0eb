// The names and versions of the native file's document: every record name a
// writer writes and a reader looks for, the version each object kind states,
// and the fixed texts stored as values. A reader finds a field by its exact
// name, so a name spelt twice that differs once reads as "absent" without a
// word: writers and readers take every name from here.
//
// Grouped by where a name appears. A name that several objects use (a
// "Version" or "Type" field) is defined once, in the group of the object
// that introduced it or in "common". Names and versions are part of the
// file format: none of them may change.
//
// Header, record and container constants (magic texts, extensions, sizes)
// are in YMoxFileFormat.h.
#pragma once

namespace moxschema {

// --- fields many objects hold ----------------------------------------------------------

namespace common {
inline constexpr char kVersion[] = "Version";       // the object's version (see namespace version)
inline constexpr char kType[] = "Type";             // the object's type text
inline constexpr char kTypeFlags[] = "TypeFlags";   // a node attribute's type flags
inline constexpr char kMultiLayer[] = "MultiLayer"; // 0 or 1
inline constexpr char kCount[] = "Count";           // a number of entries that follow
inline constexpr char kName[] = "NAME";             // a character link's name
inline constexpr char kLink[] = "LINK";             // a character link row
inline constexpr char kUserData[] = "UserData";     // cluster user data; scene information's type
inline constexpr char kTransform[] = "Transform";   // a cluster's matrix
inline constexpr char kIndexes[] = "Indexes";       // point indices of a cluster or shape
inline constexpr char kVertices[] = "Vertices";     // mesh points, shape offsets
inline constexpr char kNormals[] = "Normals";       // normal element, shape normal offsets
inline constexpr char kPoints[] = "Points";         // nurb and patch points
inline constexpr char kThumbnail[] = "Thumbnail";   // a scene's or take's picture
inline constexpr char kComments[] = "Comments";     // a take's comment text
inline constexpr char kLocalTime[] = "LocalTime";   // a take's local span
inline constexpr char kReferenceTime[] = "ReferenceTime"; // a take's reference span
inline constexpr char kCurrent[] = "Current";       // the current take's name
inline constexpr char kTake[] = "Take";             // one take of a take list
inline constexpr char kFileName[] = "FileName";     // a texture's or take's file name
inline constexpr char kRelativeFilename[] = "RelativeFilename"; // a clip's or texture's relative name
} // namespace common

// --- the top-level records of the first section, and the Summary section ------------------

namespace section {
inline constexpr char kDefinitions[] = "Definitions"; // object type counts
inline constexpr char kObjects[] = "Objects";         // one block per object
inline constexpr char kRelations[] = "Relations";     // the object list, empty blocks
inline constexpr char kConnections[] = "Connections"; // links between objects
inline constexpr char kTakes[] = "Takes";             // every selected take's animation
inline constexpr char kVersion5[] = "Version5";       // global settings
inline constexpr char kSummary[] = "Summary";         // the second section's one record
} // namespace section

// --- object kinds: the record name of an object in "Objects", "Relations" and "Takes" ------

namespace kind {
inline constexpr char kModel[] = "Model";
inline constexpr char kGenericNode[] = "GenericNode";
inline constexpr char kMaterial[] = "Material";
inline constexpr char kTexture[] = "Texture";
inline constexpr char kVideo[] = "Video";
inline constexpr char kSceneInfo[] = "SceneInfo";
inline constexpr char kDeformer[] = "Deformer";
inline constexpr char kPose[] = "Pose";
inline constexpr char kControlSetPlug[] = "ControlSetPlug";
inline constexpr char kConstraint[] = "Constraint"; // a character
} // namespace kind

// --- the version each object kind or block states in its "Version" field ------------------

namespace version {
inline constexpr int kDefinitions = 100;
inline constexpr int kModel = 231;
inline constexpr int kGenericNode = 100;
inline constexpr int kCameraSwitcher = 101;
inline constexpr int kGeometry = 124;     // "GeometryVersion" of geometry, cameras and lights
inline constexpr int kLayerElement = 100; // layer elements and layers
inline constexpr int kSurface = 100;      // "NurbVersion", "PatchVersion"
inline constexpr int kPose = 100;
inline constexpr int kMaterial = 101;
inline constexpr int kEmbeddedVideo = 101; // a clip with embedded content
inline constexpr int kTexture = 202;
inline constexpr int kDeformer = 100;
inline constexpr int kSceneInfo = 100;
inline constexpr int kMetaData = 100;
inline constexpr int kThumbnail = 100;
inline constexpr int kAmbientSettings = 101;
inline constexpr int kShadowPlanes = 108;
inline constexpr int kSummary = 101;
inline constexpr char kContentCount[] = "100"; // stored as text
inline constexpr int kSummaryTakes = 101;
inline constexpr double kObjectTake = 1.1; // an object's block in a take, stored as a double
} // namespace version

// --- "Definitions" -------------------------------------------------------------------------

namespace definitions {
inline constexpr char kObjectType[] = "ObjectType"; // S kind { Count }
} // namespace definitions

// --- "Model" objects and their node attribute bodies -----------------------------------------

namespace model {
inline constexpr char kMultiTake[] = "MultiTake";
inline constexpr char kHidden[] = "Hidden"; // written only for a hidden node
inline constexpr char kShading[] = "Shading";
inline constexpr char kCulling[] = "Culling";
inline constexpr char kGeometryVersion[] = "GeometryVersion";
// Values.
inline constexpr char kHiddenValue[] = "True";
inline constexpr char kNullType[] = "Null";   // type and flag of a node written as a null
inline constexpr char kLightType[] = "Light"; // type and flag of a light
// "Shading" letter of shading modes 1 to 5 (0: no field).
inline constexpr char kShadingLetters[] = {0, 'W', 'F', 'Y', 'T', 'U'};
// "Culling" text of culling modes 0 to 2 (the first for any other mode).
inline constexpr const char* kCullingTexts[] = {"CullingOff", "CullingOnCCW", "CullingOnCW"};
} // namespace model

namespace camera {
inline constexpr char kPosition[] = "Position";
inline constexpr char kUp[] = "Up";
inline constexpr char kLookAt[] = "LookAt";
inline constexpr char kShowInfoOnMoving[] = "ShowInfoOnMoving";
inline constexpr char kShowAudio[] = "ShowAudio";
inline constexpr char kAudioColor[] = "AudioColor";
} // namespace camera

namespace cameraswitcher {
inline constexpr char kName[] = "Name";
inline constexpr char kCameraId[] = "CameraId";
inline constexpr char kCameraName[] = "CameraName";
inline constexpr char kCameraIndexName[] = "CameraIndexName";
// Values.
inline constexpr char kNodeName[] = "Model::Camera Switcher";
inline constexpr int kCameraNameValue = 100;
} // namespace cameraswitcher

// --- models as the native reader reads them: what the version-5 model record
// holds beside the version-6000 fields above, the attribute type texts and the
// small attribute bodies (YMoxReaderMoxModels.cpp) ---------------------------------------------

namespace model {
inline constexpr char kLookAtModel[] = "LookAtModel";     // S target node name
inline constexpr char kUpVectorModel[] = "UpVectorModel"; // S target node name
inline constexpr char kPostTargetRotation[] = "PostTargetRotation";
inline constexpr char kUpTargetRotation[] = "UpTargetRotation";
inline constexpr char kChildren[] = "Children";     // S child name, one value per child
inline constexpr char kProperties[] = "Properties"; // an attribute body's own block
inline constexpr char kUserProperty[] = "UserProperty";
inline constexpr char kChannelDefault[] = "Default"; // a channel's key-less value
// Attribute bodies.
inline constexpr char kSize[] = "Size";
inline constexpr char kColor[] = "Color"; // also the marker's colour channel
inline constexpr char kLimbLength[] = "LimbLength";
inline constexpr char kLook[] = "Look";
inline constexpr char kIKPivot[] = "IKPivot";
inline constexpr char kShowLabel[] = "ShowLabel";
inline constexpr char kIKReachTranslation[] = "IKReachTranslation";
inline constexpr char kIKReachRotation[] = "IKReachRotation";
inline constexpr char kLightTypeVersion[] = "LightTypeVersion";
inline constexpr char kIntensity[] = "Intensity";
inline constexpr char kConeAngle[] = "ConeAngle";
inline constexpr char kFog[] = "Fog";
inline constexpr char kLightTypeField[] = "LightType";
inline constexpr char kCastLight[] = "CastLight";
// Values: the colour channel's components.
inline constexpr const char* kColorComponents[] = {"X", "Y", "Z"};
// The marker's channels that an IK effector's property set must hold.
inline constexpr char kIKReachTranslationProperty[] = "IK Reach Translation";
inline constexpr char kIKReachRotationProperty[] = "IK Reach Rotation";
// "Type" texts of node attributes beyond "Null" and "Light", each a fixed
// value of the format.
inline constexpr char kMarkerType[] = "Marker";
inline constexpr char kOpticalMarkerType[] = "OpticalMarker";
inline constexpr char kIKEffectorType[] = "IKEffector";
inline constexpr char kFKEffectorType[] = "FKEffector";
inline constexpr char kRootType[] = "Root";
inline constexpr char kLimbType[] = "Limb";
inline constexpr char kLimbNodeType[] = "LimbNode";
inline constexpr char kEffectorType[] = "Effector";
inline constexpr char kCameraType[] = "Camera";
inline constexpr char kCameraSwitcherType[] = "CameraSwitcher";
inline constexpr char kOpticalType[] = "Optical";
} // namespace model

// A version-5 model's "Limits" block: kinds T, R and S, axes X, Y and Z.
namespace limits {
inline constexpr char kLimits[] = "Limits";
inline constexpr const char* kAuto[] = {"TAuto", "RAuto", "SAuto"};
inline constexpr const char* kEnable[] = {"TEnable", "REnable", "SEnable"};
inline constexpr const char* kDefault[3][3] = {
    {"TXDefault", "TYDefault", "TZDefault"}, {"RXDefault", "RYDefault", "RZDefault"}, {"SXDefault", "SYDefault", "SZDefault"}};
inline constexpr const char* kMin[3][3] = {
    {"TXMin", "TYMin", "TZMin"}, {"RXMin", "RYMin", "RZMin"}, {"SXMin", "SYMin", "SZMin"}};
inline constexpr const char* kMax[3][3] = {
    {"TXMax", "TYMax", "TZMax"}, {"RXMax", "RYMax", "RZMax"}, {"SXMax", "SYMax", "SZMax"}};
inline constexpr char kRType[] = "RType";
inline constexpr char kRClampType[] = "RClampType";
inline constexpr const char* kRotationAxis[] = {"RXAxis", "RYAxis", "RZAxis"};
inline constexpr char kAxisLength[] = "AxisLen";
} // namespace limits

// A version-5 model's "Pivots" block: one sub-block per pivot set.
namespace pivots {
inline constexpr char kPivots[] = "Pivots";
inline constexpr const char* kSets[] = {"Package", "File"}; // pivot sets 0 and 1
inline constexpr char kPivotEnabled[] = "PivotEnabled";
inline constexpr char kTranslationOffset[] = "TranslationOffset";
inline constexpr char kRotationPivot[] = "RotationPivot";
inline constexpr char kPreRotation[] = "PreRotation";
inline constexpr char kPostRotation[] = "PostRotation";
inline constexpr char kScalingPivot[] = "ScalingPivot";
} // namespace pivots

// A version-5 "UserProperty" block.
namespace userproperty {
inline constexpr char kName[] = "Name";
inline constexpr char kType[] = "Type";
inline constexpr char kLabel[] = "Label";
inline constexpr char kValue[] = "Value";
inline constexpr char kMin[] = "Min";
inline constexpr char kMax[] = "Max";
// The name given to a property read without one.
inline constexpr char kDefaultName[] = "UserProp";
} // namespace userproperty

// The version-5 camera body's fields beyond the version-6000 ones above.
namespace camera {
inline constexpr char kRoll[] = "Roll";
inline constexpr char kType[] = "Type";
inline constexpr char kAspectW[] = "AspectW";
inline constexpr char kAspectH[] = "AspectH";
inline constexpr char kAspectType[] = "AspectType";
inline constexpr char kPixelRatio[] = "PixelRatio";
inline constexpr char kFormatName[] = "FormatName";
inline constexpr char kCameraLock[] = "CameraLock";
inline constexpr char kApertureMode[] = "ApertureMode";
inline constexpr char kCameraAperture[] = "CameraAperture";
inline constexpr char kSqueezeRatio[] = "SqueezeRatio";
inline constexpr char kApertureFormat[] = "ApertureFormat";
inline constexpr char kNearPlane[] = "NearPlane";
inline constexpr char kFarPlane[] = "FarPlane";
inline constexpr char kFocalLength[] = "FocalLength";
inline constexpr char kAperture[] = "Aperture";
inline constexpr char kFieldOfViewX[] = "FieldOfViewXProperty";
inline constexpr char kFieldOfViewY[] = "FieldOfViewYProperty";
inline constexpr char kOpticalCenterX[] = "OpticalCenterXProperty";
inline constexpr char kOpticalCenterY[] = "OpticalCenterYProperty";
inline constexpr char kTurnTable[] = "TurnTable";
inline constexpr char kMedia[] = "Media";
inline constexpr char kBackgroundTexture[] = "BackgroundTexture";
inline constexpr char kVideoClipTexture[] = "VideoClipTexture";
inline constexpr char kViewFrustumPlane[] = "ViewFrustumPlane";
inline constexpr char kBackgroundMode[] = "BackgroundMode";
inline constexpr char kForegroundTransparent[] = "ForegroundTransparent";
inline constexpr char kBackgroundThreshold[] = "BackgroundTreshold"; // spelt so in the format
inline constexpr char kDisplayMode[] = "DisplayMode";
inline constexpr char kViewFrustumPlaneDistance[] = "ViewFrustumPlaneDistance";
inline constexpr char kViewFrustumPlaneDistanceMode[] = "ViewFrustumPlaneDistanceMode";
inline constexpr char kViewLookAt[] = "ViewLookAt";
inline constexpr char kViewFrustum[] = "ViewFrustum";
inline constexpr char kShowGrid[] = "ShowGrid";
inline constexpr char kShowAzimut[] = "ShowAzimut";
inline constexpr char kShowName[] = "ShowName";
inline constexpr char kShowTimeCode[] = "ShowTimeCode";
inline constexpr char kDisplaySafeArea[] = "DisplaySafeArea";
inline constexpr char kSafeAreaStyle[] = "SafeAreaStyle";
inline constexpr char kDisplaySafeAreaOnRender[] = "DisplaySafeAreaOnRender";
inline constexpr char kBackgroundColor[] = "BackGroundColor"; // spelt so in the format
inline constexpr char kUseFrameColor[] = "UseFrameColor";
inline constexpr char kFrameColor[] = "FrameColor";
inline constexpr char kCameraAndLens[] = "CameraAndLens";
inline constexpr char kDepthOfField[] = "DepthOfField";
inline constexpr char kAntialiasing[] = "Antialiasing";
inline constexpr char kOverSampling[] = "OverSampling";
inline constexpr char kUseOverSamplingTime[] = "UseOverSamplingTime";
// Values: "FormatName" texts of formats 1 to 10, "ApertureFormat" texts of
// formats 1 to 11 (any other text is 0; an empty aperture format is 4).
inline constexpr const char* kFormatNames[] = {"D1 NTSC", "NTSC", "PAL", "D1 PAL", "HD",
                                               "640x480", "320x200", "320x240", "128x128", "Full Screen"};
inline constexpr const char* kApertureFormats[] = {
    "16mm Theatrical",      "Super 16mm",      "35mm Academy",    "35mm TV Projection",
    "35mm Full Aperture",   "35mm 1.85 Projection", "35mm Anamorphic", "70mm Projection",
    "VistaVision",          "Dynavision",      "Imax"};
} // namespace camera

// --- geometry bodies, layer elements, layers and shapes -------------------------------------

namespace geometry {
inline constexpr char kPolygonVertexIndex[] = "PolygonVertexIndex";
inline constexpr char kNurbVersion[] = "NurbVersion";
inline constexpr char kPatchVersion[] = "PatchVersion";
inline constexpr char kSurfaceDisplay[] = "SurfaceDisplay";
inline constexpr char kNurbOrder[] = "NurbOrder";
inline constexpr char kDimensions[] = "Dimensions";
inline constexpr char kStep[] = "Step";
inline constexpr char kForm[] = "Form";
inline constexpr char kMultiplicityU[] = "MultiplicityU";
inline constexpr char kMultiplicityV[] = "MultiplicityV";
inline constexpr char kKnotVectorU[] = "KnotVectorU";
inline constexpr char kKnotVectorV[] = "KnotVectorV";
inline constexpr char kPatchType[] = "PatchType";
inline constexpr char kClosed[] = "Closed";
inline constexpr char kUCapped[] = "UCapped";
inline constexpr char kVCapped[] = "VCapped";
inline constexpr char kShape[] = "Shape"; // S shape name { Indexes, Vertices, Normals }
// Values.
inline constexpr char kNurbType[] = "Nurb";
inline constexpr char kPatchTypeText[] = "Patch";
inline constexpr char kDefaultForm[] = "Open";
} // namespace geometry

namespace layer {
// The element's own record name is its kind's keyword (YMoxLayerElement).
inline constexpr char kMappingInformationType[] = "MappingInformationType";
inline constexpr char kReferenceInformationType[] = "ReferenceInformationType";
inline constexpr char kPolygonGroup[] = "PolygonGroup";
inline constexpr char kColors[] = "Colors";
inline constexpr char kColorIndex[] = "ColorIndex";
inline constexpr char kUV[] = "UV";
inline constexpr char kUVIndex[] = "UVIndex";
inline constexpr char kMaterials[] = "Materials";
inline constexpr char kBlendMode[] = "BlendMode";
inline constexpr char kTextureAlpha[] = "TextureAlpha";
inline constexpr char kTextureId[] = "TextureId";
inline constexpr char kLayer[] = "Layer";               // I number { Version, LayerElement... }
inline constexpr char kLayerElement[] = "LayerElement"; // { Type, TypedIndex }
inline constexpr char kTypedIndex[] = "TypedIndex";
} // namespace layer

// --- poses ---------------------------------------------------------------------------------------

namespace pose {
inline constexpr char kNbPoseNodes[] = "NbPoseNodes";
inline constexpr char kPoseNode[] = "PoseNode";
inline constexpr char kNode[] = "Node";
inline constexpr char kMatrix[] = "Matrix";
inline constexpr char kLocal[] = "Local";         // rest poses only
inline constexpr char kPoseScene[] = "PoseScene"; // a character pose's nested document
// Values.
inline constexpr char kBindPose[] = "BindPose";
inline constexpr char kRestPose[] = "RestPose";
inline constexpr char kCharacterPose[] = "CharacterPose"; // type name and type
} // namespace pose

// --- materials, video clips, textures -------------------------------------------------------------

namespace material {
inline constexpr char kShadingModel[] = "ShadingModel";
} // namespace material

namespace video {
inline constexpr char kUseMipMap[] = "UseMipMap";
inline constexpr char kOriginalFormat[] = "OriginalFormat";
inline constexpr char kOriginalFilename[] = "OriginalFilename";
inline constexpr char kFilename[] = "Filename";
inline constexpr char kContent[] = "Content"; // the embedded file's bytes
} // namespace video

namespace texture {
inline constexpr char kTextureName[] = "TextureName";
inline constexpr char kMedia[] = "Media";
inline constexpr char kModelUVTranslation[] = "ModelUVTranslation";
inline constexpr char kModelUVScaling[] = "ModelUVScaling";
inline constexpr char kAlphaSource[] = "Texture_Alpha_Source";
inline constexpr char kCropping[] = "Cropping";
// "Texture_Alpha_Source" text of alpha sources 0 to 2.
inline constexpr const char* kAlphaSourceTexts[] = {"None", "RGB_Intensity", "Alpha_Black"};
} // namespace texture

// --- deformers -----------------------------------------------------------------------------------

namespace deformer {
inline constexpr char kDeformAccuracy[] = "Link_DeformAcuracy"; // a skin's; spelt so in the format
inline constexpr char kMode[] = "Mode";
inline constexpr char kWeights[] = "Weights";
inline constexpr char kTransformLink[] = "TransformLink";
inline constexpr char kAssociateModel[] = "AssociateModel"; // { Transform }
inline constexpr char kTransformParent[] = "TransformParent";
// The property whose sources name a cluster's associate model.
inline constexpr char kAssociateModelProperty[] = "SrcModelReference";
} // namespace deformer

// --- the version-5 layout's inline texture and material records (what the reader looks for) ------

namespace texture5 {
inline constexpr char kTranslation[] = "Translation"; // D x, D y
inline constexpr char kRotation[] = "Rotation";       // D x, D y, D z
inline constexpr char kScaling[] = "Scaling";         // D x, D y
inline constexpr const char* kTextureAlpha = layer::kTextureAlpha;
inline constexpr char kMappingType[] = "Texture_Mapping_Type";
inline constexpr char kPlanarMappingNormal[] = "Texture_Planar_Mapping_Normal";
inline constexpr char kSwapUV[] = "SwapUV";
inline constexpr char kMaterialMode[] = "MaterialMode";
inline constexpr char kTextureUse[] = "TextureUse";
inline constexpr char kWrapU[] = "WrapU";
inline constexpr char kWrapV[] = "WrapV";
inline constexpr const char* kBlendMode = layer::kBlendMode;
// Values, by code.
inline constexpr const char* kMappingTypeTexts[] = {"None", "Planar", "Spherical", "Cylindrical",
                                                    "Box",  "Face",   "UV",        "Environment"};
inline constexpr const char* kPlanarNormalTexts[] = {"X", "Y", "Z"};
inline constexpr const char* kTextureUseTexts[] = {"Standard",           "ShadowMap",          "LightMap",
                                                   "SphericalReflexionMap", "SphereReflexionMap", "BumpNormalMap"};
} // namespace texture5

namespace material5 {
inline constexpr char kAmbient[] = "Ambient";     // D red, D green, D blue
inline constexpr char kDiffuse[] = "Diffuse";
inline constexpr char kSpecular[] = "Specular";
inline constexpr char kEmissive[] = "Emissive";
inline constexpr char kShininess[] = "Shininess"; // 0 to 100 (sections before 3000: 0 to 128)
inline constexpr char kReflectivity[] = "Reflectivity";
inline constexpr char kAlpha[] = "Alpha";         // the opacity
// Values.
inline constexpr char kDefaultShadingModel[] = "phong";
} // namespace material5

// --- the version-5 layout's geometry keys (what the reader looks for) -------------------------
// A geometry's "Model" record holds its "Material", "Texture", "Link" and
// "Shape" records inline, then these; "Normals", "PolygonGroup", "Colors",
// "ColorIndex", "Materials", "TextureId" and "UV" share their names with the
// version-6 layer element fields (namespace layer, common).
namespace geometry5 {
inline constexpr char kVertexColorInfo[] = "VertexColorInfo"; // { Version, MappingInformationType, Colors, ColorIndex }
inline constexpr char kGeometryLayer[] = "GeometryLayer";     // { LayerIndex, LayerTextureInfo }
inline constexpr char kLayerIndex[] = "LayerIndex";
inline constexpr char kLayerTextureInfo[] = "LayerTextureInfo";
inline constexpr char kTextureBlendMode[] = "TextureBlendMode"; // I, in LayerTextureInfo
inline constexpr char kTextureMode[] = "TextureMode"; // I in LayerTextureInfo; S "ByPolygon"/"ByModel" at model level
inline constexpr char kTextureIdCount[] = "TextureIdCount";
inline constexpr char kUVMode[] = "UVMode";
inline constexpr char kUVCount[] = "UVCount";
inline constexpr char kUVIdCount[] = "UVIdCount";
inline constexpr char kUVId[] = "UVId";
inline constexpr char kMaterialAssignation[] = "MaterialAssignation";
inline constexpr char kGeometryUVInfo[] = "GeometryUVInfo"; // { Version, MappingInformationType, TextureUV, ... }
inline constexpr char kUVType[] = "UVType";                 // older files: I
inline constexpr char kTextureType[] = "TextureType";       // older files: S
inline constexpr char kTextureUV[] = "TextureUV";
inline constexpr char kTexturePUV[] = "TexturePUV";
inline constexpr char kTextureVertexIndex[] = "TextureVertexIndex";
inline constexpr char kTextureUVVerticeIndex[] = "TextureUVVerticeIndex";
// The patch grid a mesh keeps.
inline constexpr char kUExtendedCount[] = "UExtendedCount";
inline constexpr char kUClosed[] = "UClosed";
inline constexpr char kUTopCap[] = "UTopCap";
inline constexpr char kUStep[] = "UStep";
inline constexpr char kUCount[] = "UCount";
inline constexpr char kVExtendedCount[] = "VExtendedCount";
inline constexpr char kVClosed[] = "VClosed";
inline constexpr char kVTopCap[] = "VTopCap";
inline constexpr char kVStep[] = "VStep";
inline constexpr char kVCount[] = "VCount";
// Values.
inline constexpr char kByVertice[] = "ByVertice";
inline constexpr char kByPolygon[] = "ByPolygon";
inline constexpr char kByPolygonVertex[] = "ByPolygonVertex";
inline constexpr char kAllSame[] = "AllSame";
inline constexpr char kByModel[] = "ByModel";
inline constexpr char kByFace[] = "ByFace";
inline constexpr char kNoMappingInformation[] = "NoMappingInformation";
// The last "GeometryVersion" whose texture layers may lack textures that
// the model's texture list supplies by position.
inline constexpr int kLastLegacyTextureLayers = 123;
// What the version-5800 writer adds: versions, the patch type's
// fallback and the legacy layers' numeric modes.
inline constexpr int kGeometryVersion = 123;             // "GeometryVersion" of a version-5 mesh
inline constexpr int kUVInfoVersion = 240;
inline constexpr int kVertexColorVersion = 100;
inline constexpr char kLinearPatch[] = "Linear";      // a patch type without a name
// "TextureMode" of a legacy layer: no mapping, all same, by polygon.
inline constexpr int kLayerTextureNone = 0;
inline constexpr int kLayerTextureAllSame = 2;
inline constexpr int kLayerTextureByPolygon = 6;
// "UVMode": by control point direct / index to direct, by polygon vertex
// direct / index to direct.
inline constexpr int kUVByVerticeDirect = 3;
inline constexpr int kUVByVerticeIndexed = 4;
inline constexpr int kUVByPolygonVertexDirect = 7;
inline constexpr int kUVByPolygonVertexIndexed = 8;
} // namespace geometry5

// --- the version-5800 writer's inline texture, material and link records: what
// they hold beside the reader's names above -------------------------------------------------

namespace surface5 {
inline constexpr int kMaterialVersion = 100; // "Version" of an inline "Material"
// The names "AnimatedProperty" and "Animated" list (both alike), in order.
inline constexpr const char* kTextureAnimated[] = {texture5::kTranslation, texture5::kRotation,
                                                   texture5::kScaling, "Alpha"};
inline constexpr const char* kMaterialAnimated[] = {material5::kEmissive, material5::kAmbient,
                                                    material5::kDiffuse,  material5::kSpecular,
                                                    "Opacity",            material5::kReflectivity,
                                                    material5::kShininess};
} // namespace surface5

// --- characters ("Constraint" objects) ------------------------------------------------------------

namespace character {
inline constexpr char kCharacterize[] = "CHARACTERIZE";
inline constexpr char kLockTransform[] = "LOCK_XFORM";
inline constexpr char kLockPick[] = "LOCK_PICK";
// A link body's offsets: translation, rotation, scaling, x y z each.
inline constexpr const char* kOffsets[] = {"TOFFSETX", "TOFFSETY", "TOFFSETZ", "ROFFSETX", "ROFFSETY",
                                           "ROFFSETZ", "SOFFSETX", "SOFFSETY", "SOFFSETZ"};
// Single-link fields by link id, and group fields by group number.
struct LinkField {
    const char* name;
    int id;
};
inline constexpr LinkField kSingleLinks[] = {
    {"REFERENCE", 67}, {"LEFT_FLOOR", 68}, {"RIGHT_FLOOR", 69}, {"LEFT_HANDFLOOR", 88}, {"RIGHT_HANDFLOOR", 89}};
inline constexpr LinkField kLinkGroups[] = {
    {"BASE", 0},     {"AUXILIARY", 1}, {"SPINE", 2},     {"NECK", 9},       {"ROLL", 3},  {"SPECIAL", 4},
    {"LEFTHAND", 5}, {"RIGHTHAND", 6}, {"LEFTFOOT", 10}, {"RIGHTFOOT", 11}, {"PROPS", 7}};
// Values.
inline constexpr char kCharacterType[] = "Character";

// The version-5 layout: one "CHARACTER" field per character, its body
// holding the input, the game-mode parents, the solver parameters and the
// control set besides the links.
inline constexpr char kCharacter[] = "CHARACTER";
inline constexpr char kConstraint[] = "CONSTRAINT";         // "Constraint::" + the character's name
inline constexpr char kInputType[] = "INPUTOUTPUTTYPE";
inline constexpr char kActorIndex[] = "ACTORINDEX";
inline constexpr char kCharacterIndex[] = "CHARACTERINDEX"; // the input character's position
inline constexpr char kModel[] = "MODEL";                   // "Model::" + the linked node's name
inline constexpr LinkField kGameModeParents = {"GAMEMODEPARENT", 8};
// Solver parameters: "FILTERSET" { "PARAM" { "NAME" "MODE" "MIN" "MAX"
// "VALUE0" } ... }; "VALUE" and "VALUE1", "VALUE2" are read as well.
inline constexpr char kFilterSet[] = "FILTERSET";
inline constexpr char kParameter[] = "PARAM";
inline constexpr char kParameterMode[] = "MODE";
inline constexpr char kParameterMin[] = "MIN";
inline constexpr char kParameterMax[] = "MAX";
inline constexpr char kParameterValue[] = "VALUE";
inline constexpr const char* kParameterValues[] = {"VALUE0", "VALUE1", "VALUE2"};
// The control set: its flags, links by group (the groups of kLinkGroups
// but "PROPS"), effectors and their first auxiliary nodes.
inline constexpr char kControlSet[] = "GV_CONTROLSET";
inline constexpr char kControlSetAlternative[] = "CONTROLSET"; // read as kControlSet
inline constexpr char kControlSetType[] = "TYPE";
inline constexpr int kControlSetGroupCount = 10; // the first ten of kLinkGroups
inline constexpr char kEffector[] = "EFFECTOR";
inline constexpr char kEffectorAux[] = "EFFECTOR_AUX1";
inline constexpr char kEffectorShow[] = "SHOW";
inline constexpr char kEffectorTranslationActive[] = "TACTIVE";
inline constexpr char kEffectorRotationActive[] = "RACTIVE";
inline constexpr char kEffectorCandidateTranslationActive[] = "CANDIDATE_TACTIVE";
inline constexpr char kEffectorCandidateRotationActive[] = "CANDIDATE_RACTIVE";
} // namespace character

// --- scene information and thumbnails -------------------------------------------------------------

namespace sceneinfo {
inline constexpr char kMetaData[] = "MetaData";
inline constexpr char kTitle[] = "Title";
inline constexpr char kSubject[] = "Subject";
inline constexpr char kAuthor[] = "Author";
inline constexpr char kKeywords[] = "Keywords";
inline constexpr char kRevision[] = "Revision";
inline constexpr char kComment[] = "Comment";
// Values: the record's name and type.
inline constexpr char kObjectName[] = "SceneInfo::GlobalInfo";
inline constexpr const char* kObjectType = common::kUserData;
} // namespace sceneinfo

namespace thumbnail {
inline constexpr char kFormat[] = "Format";
inline constexpr char kSize[] = "Size";
inline constexpr char kImageEncoding[] = "ImageEncoding";
inline constexpr char kImageData[] = "ImageData";
} // namespace thumbnail

// --- "Connections" ---------------------------------------------------------------------------------

namespace connection {
inline constexpr char kConnect[] = "Connect";
// Values: object to object, object to property.
inline constexpr char kObjectObject[] = "OO";
inline constexpr char kObjectProperty[] = "OP";
// The name the scene's root node is connected under.
inline constexpr char kRootName[] = "Scene";
// The node properties an "OP" connection sets a model's targets through.
inline constexpr char kLookAtProperty[] = "LookAtProperty";
inline constexpr char kUpVectorProperty[] = "UpVectorProperty";
} // namespace connection

// --- "Takes" ---------------------------------------------------------------------------------------

namespace take {
inline constexpr char kChannel[] = "Channel"; // the record name of a curve channel
// Values: the take that is never listed.
inline constexpr char kDefaultTake[] = "Default";
} // namespace take

// --- "Version5": global settings ------------------------------------------------------------------

namespace settings {
inline constexpr char kAmbientRenderSettings[] = "AmbientRenderSettings";
inline constexpr char kAmbientLightColor[] = "AmbientLightColor";
inline constexpr char kFogOptions[] = "FogOptions";
inline constexpr char kFogEnable[] = "FlogEnable"; // spelt so in the format
inline constexpr char kFogMode[] = "FogMode";
inline constexpr char kFogDensity[] = "FogDensity";
inline constexpr char kFogStart[] = "FogStart";
inline constexpr char kFogEnd[] = "FogEnd";
inline constexpr char kFogColor[] = "FogColor";
inline constexpr char kShadowPlanes[] = "ShadowPlanes";
inline constexpr char kPlane[] = "Plane";
inline constexpr char kUseShadow[] = "UseShadow";
inline constexpr char kShadowIntensity[] = "ShadowIntensity";
inline constexpr char kSettings[] = "Settings"; // time settings
inline constexpr char kFrameRate[] = "FrameRate";
inline constexpr char kTimeFormat[] = "TimeFormat";
inline constexpr char kSnapOnFrames[] = "SnapOnFrames";
inline constexpr char kReferenceTimeIndex[] = "ReferenceTimeIndex";
inline constexpr char kRendererSetting[] = "RendererSetting";
inline constexpr char kDefaultCamera[] = "DefaultCamera";
inline constexpr char kDefaultViewingMode[] = "DefaultViewingMode";
} // namespace settings

// --- the Summary section ----------------------------------------------------------------------------

namespace summary {
inline constexpr char kTemplate[] = "Template";
inline constexpr char kPasswordProtection[] = "PasswordProtection";
inline constexpr char kContentCount[] = "ContentCount";
// "ContentCount" fields: how many objects of each kind the file holds.
inline constexpr const char* kModelCount = kind::kModel;
inline constexpr char kDeviceCount[] = "Device";
inline constexpr char kCharacterCount[] = "Character";
inline constexpr char kActorCount[] = "Actor";
inline constexpr const char* kConstraintCount = kind::kConstraint;
inline constexpr char kMediaCount[] = "Media";
// Values: a node whose name (after its last ':') is this marks a template.
inline constexpr char kTemplateNodeName[] = "~moxexport~";
} // namespace summary

// --- read by the native reader: a take's time warps, and the models that the scene's camera
// settings name without prefix -----------------------------------------------------------------

namespace readanim {
inline constexpr char kTimeWarps[] = "TimeWarps";   // a take's warp curves, one "TW" each
inline constexpr char kTimeWarp[] = "TW";           // warp number, then the warp's channel tree
inline constexpr char kCameraSwitcher[] = "Camera Switcher"; // the switcher's node in takes
// Values: the producer cameras and the switcher, as GetProducerCameraName strips them.
inline constexpr const char* kProducerCameras[] = {
    "Producer Perspective", "Producer Top", "Producer Front", "Producer Back",
    "Producer Right",       "Producer Left", "Camera Switcher",
};
} // namespace readanim

// --- read side: the document order, the content scan and the object subtypes -----------------
// Names the reader's read order looks for that no writer of version 6000
// writes: the version-5 layout's sections and what the scan of a file
// without a Summary counts.

namespace readorder {
inline constexpr char kSwitcher[] = "Switcher";                     // the camera switcher's section
inline constexpr char kGenericPersistence[] = "SceneGenericPersistence"; // scene information, poses
inline constexpr char kDevice[] = "Device";                         // content count 1
inline constexpr char kCharacter[] = "CHARACTER";                   // content count 2
inline constexpr char kActor[] = "ACTOR";                           // content count 3
inline constexpr char kConstraints[] = "Constraints";               // { Group { Constraint ... } }
inline constexpr char kGroup[] = "Group";
inline constexpr const char* kConstraint = kind::kConstraint;
inline constexpr const char* kMedia = texture::kMedia;              // { Video { Type } }
inline constexpr const char* kVideo = kind::kVideo;
// Values.
inline constexpr char kClipType[] = "Clip";   // a "Video" counted as media
inline constexpr char kSkinType[] = "Skin";   // "Deformer" subtypes read
inline constexpr char kClusterType[] = "Cluster";
} // namespace readorder

// --- the version-5800 writer's "Model" records and node attribute bodies: the
// names and values the version-5 layout holds beside the reader's above -----------------------

namespace model5 {
inline constexpr int kVersion = 194;           // "Version" of a "Model" record
inline constexpr int kAttributeVersion = 100;  // "Version" of an attribute's "Properties" block
inline constexpr double kDefaultNullSize = 100.0; // a node without a null attribute
inline constexpr int kPivotsVersion = 100;        // "Version" of a "Pivots" block
inline constexpr char kAnimatedProperty[] = "AnimatedProperty"; // S member names
inline constexpr char kAnimated[] = "Animated";                 // S property names
// An animated property as both lists name it.
struct AnimatedName {
    const char* member;
    const char* property;
};
inline constexpr AnimatedName kTransformAnimated[] = {{"mTranslationProperty", "Lcl Translation"},
                                                      {"mRotationProperty", "Lcl Rotation"},
                                                      {"mScalingProperty", "Lcl Scaling"}};
inline constexpr AnimatedName kVisibilityAnimated = {"mVisibilityProperty", "Visibility"};
inline constexpr char kVisibilityDataType[] = "Visibility";
// A light's channels, each listed when it has keys (the colour when any
// of its components has).
inline constexpr AnimatedName kLightAnimated[] = {
    {"mLightColor", "Color"}, {"mIntensity", "Intensity"}, {"mConeAngle", "Cone angle"}, {"mFog", "Fog"}};
inline constexpr AnimatedName kCameraSwitcherAnimated = {"mCameraIndexProperty", "Camera Index"};
// A camera's channels; the background colour's channel is named apart.
inline constexpr AnimatedName kCameraAnimated[] = {
    {"mRollProperty", "Roll"},
    {"mApertureProperty", "FieldOfView"},
    {"mFieldOfViewXProperty", "FieldOfViewX"},
    {"mFieldOfViewYProperty", "FieldOfViewY"},
    {"mOpticalCenterXProperty", "OpticalCenterX"},
    {"mOpticalCenterYProperty", "OpticalCenterY"},
    {"mTurnTableProperty", "TurnTable"}};
inline constexpr AnimatedName kCameraBackgroundAnimated = {"mBackColorProperty", "BackgroundColor"};
inline constexpr char kCameraBackgroundChannel[] = "BackgroundColor (Color)";
// Markers: the optical marker's and the IK effector's channels, found by
// data type; both lists name them alike.
inline constexpr char kOcclusionDataType[] = "Occlusion";
// Attribute bodies.
inline constexpr char kTypeFlagSkeleton[] = "Skeleton";
inline constexpr int kLightGeometryVersion = 123;
inline constexpr int kLightTypeVersion = 202;
inline constexpr int kCameraVersion = 220;
inline constexpr char kCameraName[] = "Name"; // the owning node's name
inline constexpr char kAnimationMode[] = "AnimationMode";
inline constexpr char kAnimationModeGlobal[] = "Global";
inline constexpr int kCameraSwitcherVersion = 100;
inline constexpr char kCameraSwitcherName[] = "Camera Switcher";
// Values: "FormatName" of a camera format outside the table, and of a
// film aperture outside it.
inline constexpr char kCustomFormat[] = "Custom";
} // namespace model5

// --- the version-5800 writer's scene records: the characters' constraint group -----------------

namespace scene5 {
// "Constraints" (readorder::kConstraints) { "Version" D; "Group" S { "Constraint" S name { ... } } }
inline constexpr double kConstraintsVersion = 4.0;
inline constexpr char kConstraintGroupName[] = "Constraint Group";
inline constexpr char kFlags[] = "Flags";
inline constexpr char kDescription[] = "Description";
// Values of each character's "Constraint".
inline constexpr int kConstraintMultiLayer = 1;
// "Flags" names this word when the character is on, nothing when it is off
// (the character's "Active" property).
inline constexpr char kFlagsActive[] = "Active";
inline constexpr char kActiveProperty[] = "Active";
inline constexpr const char* kConstraintDescription = character::kCharacterType;
// "INPUTOUTPUTTYPE" other than none: "ACTORINDEX" is always this.
inline constexpr int kNoIndex = -1;
} // namespace scene5

// --- ASCII comments: what a reader skips, written so that the text reads -----------------------------

namespace comment {
inline constexpr char kRule66[] = "------------------------------------------------------------------";
inline constexpr char kRule52[] = "----------------------------------------------------";
inline constexpr char kDefinitions[] = " Object definitions";
inline constexpr char kObjects[] = " Object properties";
inline constexpr char kRelations[] = " Object relations";
inline constexpr char kConnections[] = " Object connections";
inline constexpr char kTakes[] = "Takes and animation section";
inline constexpr char kVersion5[] = "Version 5 settings";
inline constexpr char kShadowPlanes[] = "Shadow Planes Section ";
inline constexpr char kModelsAnimation[] = "Models animation";
inline constexpr char kGenericNodesAnimation[] = "Generic nodes animation";
inline constexpr char kCharactersAnimation[] = "Character nodes animation";
inline constexpr char kTexturesAnimation[] = "Textures animation";
inline constexpr char kMaterialsAnimation[] = "Materials animation";
} // namespace comment

// --- read by the native reader's geometry steps, written by no writer here yet -------------------

namespace geometryread {
// A skin cluster embedded in a version-5 geometry: S link name { cluster body }.
inline constexpr char kLink[] = "Link";
} // namespace geometryread

// --- names only the reader looks for: the gobo manager, time markers, the
// version-5 producer cameras and media list ----------------------------------------

namespace gobo {
inline constexpr char kGoboManager[] = "GoboManager";
inline constexpr char kGobo[] = "Gobo";                   // { GoboName, GoboPath, DrawComponent }
inline constexpr char kGoboName[] = "GoboName";
inline constexpr char kGoboPath[] = "GoboPath";
inline constexpr char kDrawComponent[] = "DrawComponent"; // I ground, I volumetric, I front-facing
inline constexpr char kLightGobo[] = "LightGobo";         // S light model name, S gobo name
} // namespace gobo

namespace settings {
inline constexpr char kTimeMode[] = "TimeMode";     // the time mode's file code
inline constexpr char kTimeMarker[] = "TimeMarker"; // S name { Time, Loop }
inline constexpr char kTime[] = "Time";
inline constexpr char kLoop[] = "Loop";
inline constexpr char kCamera[] = "Camera";         // S producer name { camera body }
// Values.
inline constexpr char kUnsetFrameRate[] = "0.0";    // "FrameRate" absent or not given: "TimeMode" decides
} // namespace settings

namespace media {
// "Media" (texture::kMedia) { Video { Video: S name { Type, ... } } }
inline constexpr const char* kClipType = readorder::kClipType;
} // namespace media


// --- the version-5800 writer's "Media", "GoboManager" and "Settings" records: what
// they hold beside the names the reader looks for above ----------------------------------

namespace media5 {
// "Media" { "Video" { clips } }: both blocks are named like a clip.
inline constexpr const char* kMedia = texture::kMedia;
inline constexpr const char* kVideo = kind::kVideo;
// A live video input: "Video" S name { Type, Input, Format, Interleave, Delay, Online }.
inline constexpr char kLiveVideoName[] = "Video input 1";
inline constexpr char kLiveType[] = "Live";
inline constexpr char kInput[] = "Input";
inline constexpr char kFormat[] = "Format";
inline constexpr char kInterleave[] = "Interleave";
inline constexpr char kDelay[] = "Delay";
inline constexpr char kOnline[] = "Online";
} // namespace media5

namespace gobo5 {
inline constexpr int kGoboVersion = 250;    // "Version" of a "Gobo"
inline constexpr char kNamePrefix[] = "gobo-"; // a gobo's name: the prefix and a counter
} // namespace gobo5

namespace settings5 {
// The producer cameras of "Settings", in the order written.
inline constexpr const char* kProducerCameras[] = {"Producer Perspective", "Producer Top",  "Producer Front",
                                                   "Producer Right",       "Producer Left", "Producer Back",
                                                   "Producer Bottom"};
} // namespace settings5

} // namespace moxschema

// The 3D Studio mesh file's chunk ids and limits, shared by its writer and
// reader.
//
// A file is a tree of chunks: each starts with a 6-byte header, its id
// (uint16) and its whole length including the header (uint32), both
// little-endian, followed by its data and its sub-chunks. Counts inside
// chunks are 16-bit.
#pragma once

#include <cstdint>

namespace tds {

// Bytes of a chunk header.
constexpr uint32_t kChunkHeaderSize = 6;
// Deepest nesting of chunks a reader follows.
constexpr int kMaxChunkDepth = 32;
// Largest vertex, face or key count a chunk can hold (16-bit counts).
constexpr int kMaxCount = 65535;
// Name lengths, in characters, of the records.
constexpr int kObjectNameLength = 10;
constexpr int kMaterialNameLength = 15;
constexpr int kMapNameLength = 12;
constexpr int kParentReferenceLength = 20;

// Values the file fixes.
constexpr uint32_t kFileVersion = 3;      // in kVersion
constexpr uint32_t kMeshSectionVersion = 3; // in kMeshVersion
constexpr uint16_t kKeyframerRevision = 5;  // in kKeyframerHeader
constexpr uint16_t kNoParent = 0xFFFF;      // parent id of a top-level node
// The name of a keyframer node without an object of its own; its instance
// name tells such nodes apart, and children name it "$$$DUMMY.<instance>".
constexpr const char* kDummyName = "$$$DUMMY";
constexpr char kInstanceSeparator = '.';
// A camera's lens (millimetres) times its field of view (degrees).
constexpr double kLensTimesFieldOfView = 2400.0;
// Frames per second of the keyframer's frame numbers.
constexpr int kFramesPerSecond = 30;
// Face flag word: all three edges visible.
constexpr uint16_t kFaceAllEdges = 7;

// File, version and mesh section.
constexpr uint16_t kMain = 0x4D4D;
constexpr uint16_t kVersion = 0x0002;
constexpr uint16_t kMeshData = 0x3D3D;
constexpr uint16_t kMeshVersion = 0x3D3E;
constexpr uint16_t kMasterScale = 0x0100;
constexpr uint16_t kLowShadowBias = 0x1400;
constexpr uint16_t kShadowMapSize = 0x1420;
constexpr uint16_t kShadowFilter = 0x1450;
constexpr uint16_t kRayBias = 0x1460;
constexpr uint16_t kObjectConstants = 0x1500;
constexpr uint16_t kAmbientLight = 0x2100;
constexpr uint16_t kSolidBackground = 0x1200;

// Colours and percentages.
constexpr uint16_t kColorFloat = 0x0010;
constexpr uint16_t kColor24 = 0x0011;
constexpr uint16_t kLinearColor24 = 0x0012;
constexpr uint16_t kLinearColorFloat = 0x0013;
constexpr uint16_t kIntPercentage = 0x0030;
constexpr uint16_t kFloatPercentage = 0x0031;

// Named objects: meshes, lights, cameras.
constexpr uint16_t kNamedObject = 0x4000;
constexpr uint16_t kObjectHidden = 0x4010;
constexpr uint16_t kObjectFast = 0x4014;
constexpr uint16_t kTriangleObject = 0x4100;
constexpr uint16_t kPointArray = 0x4110;
constexpr uint16_t kPointFlagArray = 0x4111;
constexpr uint16_t kFaceArray = 0x4120;
constexpr uint16_t kMeshMaterialGroup = 0x4130;
constexpr uint16_t kTextureVertices = 0x4140;
constexpr uint16_t kSmoothGroup = 0x4150;
constexpr uint16_t kMeshMatrix = 0x4160;
constexpr uint16_t kMeshColor = 0x4165;
constexpr uint16_t kDirectLight = 0x4600;
constexpr uint16_t kSpotlight = 0x4610;
constexpr uint16_t kLightOff = 0x4620;
constexpr uint16_t kSpotProjector = 0x4653;
constexpr uint16_t kSpotRoll = 0x4656;
constexpr uint16_t kLightMultiplier = 0x465B;
constexpr uint16_t kCamera = 0x4700;
constexpr uint16_t kCameraRanges = 0x4720;

// Materials and their maps.
constexpr uint16_t kMaterialEntry = 0xAFFF;
constexpr uint16_t kMaterialName = 0xA000;
constexpr uint16_t kMaterialAmbient = 0xA010;
constexpr uint16_t kMaterialDiffuse = 0xA020;
constexpr uint16_t kMaterialSpecular = 0xA030;
constexpr uint16_t kMaterialShininess = 0xA040;
constexpr uint16_t kMaterialShininessStrength = 0xA041;
constexpr uint16_t kMaterialTransparency = 0xA050;
constexpr uint16_t kMaterialTwoSided = 0xA081;
constexpr uint16_t kMaterialSelfIllumination = 0xA084;
constexpr uint16_t kTextureMap1 = 0xA200;
constexpr uint16_t kTextureMap2 = 0xA33A;
constexpr uint16_t kMapName = 0xA300;
constexpr uint16_t kMapTiling = 0xA351;
constexpr uint16_t kMapBlur = 0xA353;
constexpr uint16_t kMapUScale = 0xA354;
constexpr uint16_t kMapVScale = 0xA356;
constexpr uint16_t kMapUOffset = 0xA358;
constexpr uint16_t kMapVOffset = 0xA35A;
constexpr uint16_t kMapRotation = 0xA35C;
// Bits of the map tiling word: a decal, and a map that does not repeat.
constexpr uint16_t kMapTilingDecal = 0x0001;
constexpr uint16_t kMapTilingNoRepeat = 0x0010;

// Keyframer.
constexpr uint16_t kKeyframer = 0xB000;
constexpr uint16_t kAmbientNode = 0xB001;
constexpr uint16_t kObjectNode = 0xB002;
constexpr uint16_t kCameraNode = 0xB003;
constexpr uint16_t kTargetNode = 0xB004;
constexpr uint16_t kLightNode = 0xB005;
constexpr uint16_t kLightTargetNode = 0xB006;
constexpr uint16_t kSpotlightNode = 0xB007;
constexpr uint16_t kKeyframerSegment = 0xB008;
constexpr uint16_t kKeyframerCurrentTime = 0xB009;
constexpr uint16_t kKeyframerHeader = 0xB00A;
constexpr uint16_t kNodeHeader = 0xB010;
constexpr uint16_t kInstanceName = 0xB011;
constexpr uint16_t kPivot = 0xB013;
constexpr uint16_t kBoundingBox = 0xB014;
constexpr uint16_t kMorphSmooth = 0xB015;
constexpr uint16_t kPositionTrack = 0xB020;
constexpr uint16_t kRotationTrack = 0xB021;
constexpr uint16_t kScaleTrack = 0xB022;
constexpr uint16_t kFovTrack = 0xB023;
constexpr uint16_t kRollTrack = 0xB024;
constexpr uint16_t kColorTrack = 0xB025;
constexpr uint16_t kMorphTrack = 0xB026;
constexpr uint16_t kHotspotTrack = 0xB027;
constexpr uint16_t kFalloffTrack = 0xB028;
constexpr uint16_t kHideTrack = 0xB029;
constexpr uint16_t kNodeId = 0xB030;

// The take the keyframer's tracks become, the node that carries the unit
// scale when asked for, and the suffix of camera and spot target nodes.
constexpr const char kTakeName[] = "default take";
constexpr const char kReferenceNodeName[] = "Mox_Root";
constexpr const char kTargetSuffix[] = ".Target";

// Key header spline flags: which of tension, continuity, bias, ease to and
// ease from follow the frame number.
constexpr uint16_t kKeyTension = 0x01;
constexpr uint16_t kKeyContinuity = 0x02;
constexpr uint16_t kKeyBias = 0x04;
constexpr uint16_t kKeyEaseTo = 0x08;
constexpr uint16_t kKeyEaseFrom = 0x10;

} // namespace tds

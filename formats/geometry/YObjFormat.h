// The names, texts and keywords of the OBJ and MTL files, in one place
// shared by the writer (YMoxWriterObj) and the reader (YMoxReaderObj), so
// that a keyword spelt differently in two places cannot read as "absent".
#pragma once

namespace objformat {

// Extensions, compared without regard to case.
constexpr const char* kObjExtension = ".obj";
constexpr const char* kMtlExtension = ".mtl";

// Header lines (each written with its line end).
constexpr const char* kHeaderBlank = "# ";
constexpr const char* kObjHeaderTitle = "# Larkspire OBJ file";
constexpr const char* kMtlHeaderTitle = "# Larkspire material file";
constexpr const char* kHeaderMaker = "# Created with Vostrel MOX";

// OBJ keywords.
constexpr const char* kMaterialLibrary = "mtllib";
constexpr const char* kUseMaterial = "usemtl";
constexpr const char* kGroup = "g";
constexpr const char* kSmoothing = "s";
constexpr const char* kMergingGroup = "mg";
constexpr const char* kObjectName = "o";
constexpr const char* kVertex = "v";
constexpr const char* kNormal = "vn";
constexpr const char* kTextureVertex = "vt";
constexpr const char* kParameterVertex = "vp";
constexpr const char* kFace = "f";
constexpr const char* kCurveSurfaceType = "cstype";
constexpr const char* kDegree = "deg";
constexpr const char* kBasisMatrix = "bmat";
constexpr const char* kStep = "step";
constexpr const char* kCurve = "curv";
constexpr const char* kCurve2 = "curv2";
constexpr const char* kSurface = "surf";
constexpr const char* kParameter = "parm";
constexpr const char* kEnd = "end";
constexpr const char* kRational = "rat";
constexpr const char* kSmoothingOff = "off";

// Curve and surface types of "cstype", numbered from 1 in this order.
constexpr const char* kCurveTypes[] = {"bmatrix", "bezier", "bspline", "cardinal", "taylor"};
constexpr int kCurveTypeBSpline = 3;

// MTL keywords.
constexpr const char* kNewMaterial = "newmtl";
constexpr const char* kAmbient = "Ka";
constexpr const char* kDiffuse = "Kd";
constexpr const char* kSpecular = "Ks";
constexpr const char* kIllumination = "illum";
constexpr const char* kShininess = "Ns";
constexpr const char* kTransparency = "Tr";
constexpr const char* kDissolve = "d";
constexpr const char* kDiffuseMap = "map_Kd";

// The illumination model written, and the one below which a material read
// has no highlight.
constexpr int kIlluminationHighlight = 2;
// "Ns" is the shininess times this.
constexpr double kShininessScale = 100.0;

// Names the two sides give to what the file does not name.
constexpr const char* kDefaultGroup = "default";
constexpr const char* kDefaultMaterial = "default";
constexpr const char* kEmptyTexture = "_empty_";
constexpr const char* kReferenceNodeSuffix = "_root";

// Shading mode of a node whose materials have textures.
constexpr int kTexturedShadingMode = 5;

// Reader messages.
constexpr const char* kUnableToLoadLibrary = "Unable to load material library";
constexpr const char* kUnableToReadMaterial = "Unable to read material \"";
constexpr const char* kUnableToReadMaterialEnd = "\" in .mtl file";
constexpr const char* kNotSupported = "Object not supported : ";

// Writer messages.
constexpr const char* kTextureMissing = "Unable to locate texture file \"";
constexpr const char* kTextureNotWritten = "Error writing texture file \"";

} // namespace objformat

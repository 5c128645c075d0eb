// The version-5800 writer: texture, material and skin link records.
//
// To come here: the "Texture", "Material" and "Link" records a geometry
// body holds (each texture or material written once per geometry that uses
// it), and the tables, filled before the "Model" records and emptied after
// "Takes", of which channels of each texture (translation, rotation,
// scaling, alpha) and each material (ambient, diffuse, specular, emissive,
// opacity, shininess, reflectivity) have keys on some take, which those
// records list as animated.
#include "fileio/native/YMoxWriterMox5.h"

void YMoxWriterMox5::WriteTexture(YMoxTexture*) {}

void YMoxWriterMox5::WriteMaterial(YMoxMaterial*) {}

bool YMoxWriterMox5::WriteLink(YMoxCluster*) { return false; }

void YMoxWriterMox5::FillAnimationFlags(YMoxScene&) {}

void YMoxWriterMox5::ClearAnimationFlags() {}

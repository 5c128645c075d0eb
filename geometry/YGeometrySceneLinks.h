// What the materials, textures and video clips share about the scene: the
// registry of the node a property set is connected to, and the equality of
// numbers their duplicate tests use.
#pragma once

#include <cmath>

class YPlug;
class YMoxSceneRegistry;

// The scene registry of the node whose property set the plug is; null for
// a plug that is no node's set and for a node outside every scene.
YMoxSceneRegistry* GetNodeSceneRegistry(YPlug* plug);

// Exact equality in which a NaN on either side counts as equal.
inline bool NumbersMatch(double a, double b) { return a == b || std::isnan(a) || std::isnan(b); }

class YDataType;
class YFCurveNode;

// A new channel with its own curve: the key-less value (as a float) and the
// display colour.
YFCurveNode* MakeValueChannel(const char* name, const YDataType* dataType, int layerType, double value,
                              const float color[3]);
// The display colours of the X, Y and Z children of a vector channel, and
// of a one-curve number channel.
extern const float kAxisChannelColors[3][3];
extern const float kNumberChannelColor[3];

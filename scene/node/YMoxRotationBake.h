// Baking a node's aim and roll into plain rotation keys.
//
// A node can be aimed by targets: its look-at node turns its X axis towards
// the target, and its up-vector node (or a fixed up direction) decides the
// roll about that axis. A consumer that cannot reproduce targets needs the
// resulting orientation as rotation keys. BakeNodeRotation samples the node
// at a fixed frame rate from the earlier of time 0 and the first key of the
// node and its targets to the later of time 0 and their last key, turns
// each sample's global orientation towards the targets, expresses it
// relative to the parent and writes it into the rotation curves of the
// node's current take (or the roll into its "Roll" channel). Matrices
// follow kernel/YMatrix.h (row vectors).
//
// Keys written are cubic with automatic tangents, slopes 0 and weights 1/3.
// Nothing is reported; a bake that cannot run changes nothing:
// - a null node, a take without the three rotation curves;
// - a frame rate that is 0, negative, not a number, or so high that its
//   period is below one tick.
// Without a look-at node no rotation is sampled (with keepAim false each
// rotation curve with keys is replaced by its own copy). With
// rollToRollChannel and no "Roll" channel on the take, the roll is not
// baked. Sampling stops after kFCurveMaxSamples samples, so that keys far
// apart cannot hold the bake for hours.
#pragma once

#include "kernel/YVector.h"

class YFCurve;
class YMoxNode;

// keepAim false restores, after baking, the Y and Z rotation curves (and X
// unless the roll goes to the "Roll" channel) that had keys before the
// call. bakeRoll turns the node about its aim so that its Y axis leans
// towards the up-vector node, or towards defaultUpDirection without one
// ((0, 1, 0) when null); with rollToRollChannel the roll is added to the
// "Roll" channel, measured from defaultUpAxis ((0, 1, 0) when null) unless
// keepAim, and the X rotation curve is emptied to 0. A sample whose wanted
// up direction is parallel to the aim gets no roll key.
void BakeNodeRotation(YMoxNode* node, bool keepAim, bool bakeRoll, bool rollToRollChannel, float framesPerSecond,
                      const YVector4* defaultUpAxis, const YVector4* defaultUpDirection);

// Makes a rotation curve continuous: each key is moved by the multiple of
// 360 degrees that brings it within 180 of the key before it (as already
// moved), so 170, -175, -160 become 170, 185, 200.
void UnrollRotationCurve(YFCurve& curve);

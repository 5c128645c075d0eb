/*
 * Finds the scene registry behind a plug and builds channels that carry one curve with a plain
 * value and a colour.
 */
#include "geometry/YGeometrySceneLinks.h"

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "scene/node/YMoxNode.h"

const float kAxisChannelColors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
const float kNumberChannelColor[3] = {0.75f, 0.0f, 0.0f};

YMoxSceneRegistry* GetNodeSceneRegistry(YPlug* plug)
{
    const YMoxNode* node = YMoxNode::FromPlug(plug);
    return node ? node->GetSceneRegistry() : nullptr;
}

// The value is narrowed to float before the curve gets it, so 16777217.0 is stored as 16777216.
YFCurveNode* MakeValueChannel(const char* name, const YDataType* dataType, int layerType, double value,
                              const float color[3])
{
    YFCurveNode* channel = YFCurveNode::Create(name, dataType, layerType);
    YFCurve* curve = YFCurve::Create();
    curve->SetValue(static_cast<float>(value));
    curve->SetColor(color);
    channel->SetFCurve(curve, false);
    return channel;
}

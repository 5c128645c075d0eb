// Checks shared by the attributes' tests: a property set's list against a
// table, and a node with takes whose channels can be counted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "object/YDataType.h"
#include "object/YObject.h"
#include "object/YProperty.h"
#include "object/YPropertyValueType.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace attrtest {

// One row of a property list: name, value type, data type of the
// definition (null: none of its own), value (x, y, z; one number uses x),
// whether animatable, and the property flags among 1, 8 (animated) and 16
// (not saved).
struct PropertyRow {
    const char* name;
    int valueType;
    const char* dataType;
    double value[3];
    bool animatable;
    uint32_t flags;
};

constexpr uint32_t kCheckedFlags = 0x1 | YProperty::kAnimated | YProperty::kNotSaved;

template <size_t N>
void ExpectPropertyTable(YObject* set, const PropertyRow (&rows)[N])
{
    ASSERT_EQ(set->GetPropertyCount(), static_cast<int>(N));
    for (size_t i = 0; i < N; ++i) {
        const PropertyRow& row = rows[i];
        YProperty* property = set->GetProperty(static_cast<int>(i));
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(property->GetName(), row.name);
        EXPECT_EQ(property->GetPropertyType(), row.valueType);
        // The definition's own data type: a row without one names a property
        // that only has the named type of its value type.
        const YDataType* dataType = static_cast<const YProperty*>(property)->GetDefinition().dataType;
        EXPECT_EQ(dataType, row.dataType ? YDataType::Find(row.dataType) : nullptr);
        EXPECT_EQ(property->IsAnimatable(), row.animatable);
        EXPECT_EQ(property->GetFlags() & kCheckedFlags, row.flags);
        if (row.valueType == eValueColorRGB) {
            YMoxColor color(0.0, 0.0, 0.0, 0.0);
            property->GetValue(&color, 0, YTime());
            EXPECT_EQ(color.red, row.value[0]);
            EXPECT_EQ(color.green, row.value[1]);
            EXPECT_EQ(color.blue, row.value[2]);
        } else if (row.valueType == eValueVector3D) {
            YVector4 v;
            property->GetValue(&v, 0, YTime());
            EXPECT_EQ(v, YVector4(row.value[0], row.value[1], row.value[2], 1.0));
        } else if (row.valueType != eValueObject) {
            EXPECT_EQ(property->GetDouble(), row.value[0]);
        }
    }
}

// Two sets of one class keep one definition record per property that is
// not animatable (names, types, getters, setters, enumeration texts), so a
// scene of many such objects holds no copy of them per object.
inline void ExpectPlainDefinitionsShared(const YObject* a, const YObject* b)
{
    ASSERT_EQ(a->GetPropertyCount(), b->GetPropertyCount());
    for (int i = 0; i < a->GetPropertyCount(); ++i) {
        // The const reads: the other would give the property a record of its own.
        const YProperty* property = a->GetProperty(i);
        if (property->IsAnimatable())
            continue;
        SCOPED_TRACE(property->GetName());
        EXPECT_EQ(&property->GetDefinition(), &static_cast<const YProperty*>(b->GetProperty(i))->GetDefinition());
    }
}

// The names of the root channels of a take node, in order.
inline std::vector<std::string> RootChannels(YMoxTakeNode* takeNode)
{
    std::vector<std::string> names;
    YFCurveNode* root = takeNode->GetCurveNode();
    for (int i = 0; i < root->GetChildCount(); ++i)
        names.push_back(root->GetChild(i)->GetName());
    return names;
}

// How many root channels of the take node have the data type of the name.
inline int CountByType(YMoxTakeNode* takeNode, const char* dataType)
{
    int count = 0;
    YFCurveNode* root = takeNode->GetCurveNode();
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (root->GetChild(i)->GetDataType() == YDataType::Find(dataType))
            ++count;
    return count;
}

// A node of the manager with the default take and two more.
inline YMoxNode* NodeWithTakes(YMoxObjectManager& manager, const char* name)
{
    YMoxNode* node = manager.CreateNode(name);
    EXPECT_NE(node->AddTakeNode("Walk"), nullptr);
    EXPECT_NE(node->AddTakeNode("Run"), nullptr);
    return node;
}

// One fixed take channel: its no-key value and its colour.
struct ChannelRow {
    ETakeChannel channel;
    float value;
    float color[3];
};

// Every take of the node has each channel of the table with its value and
// colour.
template <size_t N>
void ExpectChannelsOnEveryTake(YMoxNode* node, const ChannelRow (&rows)[N])
{
    for (int t = 0; t < node->GetTakeNodeCount(); ++t) {
        for (const ChannelRow& row : rows) {
            YFCurve* curve = node->GetTakeNode(t)->GetChannelCurve(row.channel);
            ASSERT_NE(curve, nullptr) << t << " " << static_cast<int>(row.channel);
            EXPECT_EQ(curve->GetValue(), row.value);
            const float* color = curve->GetColor();
            EXPECT_EQ(color[0], row.color[0]);
            EXPECT_EQ(color[1], row.color[1]);
            EXPECT_EQ(color[2], row.color[2]);
        }
    }
}

} // namespace attrtest

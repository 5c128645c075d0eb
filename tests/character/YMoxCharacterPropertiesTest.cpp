// The character's property set: its 383 properties in order with their
// types, flags and defaults, the setter families at their edges, the
// refresh from and store into the parameters, and links that follow the
// node property sets connected to their link properties.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "animation/YFCurveNode.h"
#include "character/YCharacterLinkTable.h"
#include "character/YCharacterParameters.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterProperties.h"
#include "character/YMoxControlSet.h"
#include "character/YMoxControlSetPlug.h"
#include "object/YMoxUserProperty.h"
#include "object/YPropertyObjectList.h"
#include "object/YTypedProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

// The typed members as published: position, name, type, animatable, what
// the setter writes, what the refresh reads, the value after construction.
struct PublishedRow {
    // Counts from 1, while GetProperty counts from 0, so lookups subtract one.
    int position;
    const char* name;
    // Matched as text by ValueTypeOf. For enumerations only the leading "enum " counts; the words
    // after it tell the reader which set of labels applies.
    const char* type;
    bool animatable;
    // The tests compare this only with "read-only"; the other texts describe the setter to the
    // reader. "v" stands before a parameter whose value is written and "m" before one whose mode
    // is written.
    const char* setter;
    // Parsed by ParameterOf and ReadsMode, so the leading letter, the space and the number must
    // keep their places. The text "(bool)" is searched for as well. A "-" marks a property that no
    // parameter feeds.
    const char* refresh;
    // The form of the text selects the comparison: true or false, the zero vector, an index
    // followed by a quoted label, or a plain number.
    const char* value;
};

// clang-format off
const PublishedRow kPublished[] = {
    {1, "Active", "bool", false, "store only", "-", "true"},
    {2, "Lock", "bool", false, "store only", "-", "false"},
    {3, "Weight", "double", true, "store only", "-", "100"},
    {4, "PullIterationCount", "double", false, "v 0, clamp 0..30", "v 0, stored", "10"},
    {5, "Posture", "enum posture", false, "v 1 (index)", "v 1 (truncated), stored", "0 \"Biped\""},
    {6, "ForceActorSpace", "bool", false, "m 2 (bool)", "m 2 (bool), stored", "false"},
    {7, "ScaleCompensation", "double", true, "store only", "v 3, set", "100"}, // refreshed as well
    {8, "ScaleCompensationMode", "enum compensation mode", false, "m 3", "m 3, stored", "1 \"Auto\""},
    {9, "HipsHeightCompensation", "double", true, "store only", "v 4, set", "0"}, // refreshed as well
    {10, "HipsHeightCompensationMode", "enum compensation mode", false, "m 4", "m 4, stored", "1 \"Auto\""},
    {11, "AnkleHeightCompensation", "double", true, "store only", "v 5, set", "0"}, // refreshed as well
    {12, "AnkleHeightCompensationMode", "enum compensation mode", false, "m 5", "m 5, stored", "1 \"Auto\""},
    {13, "AnkleProximityCompensation", "double", true, "store only", "v 6, set", "0"}, // refreshed as well
    {14, "AnkleProximityCompensationMode", "enum compensation mode", false, "m 6", "m 6, stored", "1 \"Auto\""},
    {15, "MassCenterCompensation", "double", true, "read-only", "v 7, set", "80"},
    {16, "ApplyLimits", "bool", false, "m 8 (bool)", "m 8 (bool), stored", "false"},
    {17, "ChestReduction", "double", true, "read-only", "v 9, set", "0"},
    {18, "CollarReduction", "double", true, "read-only", "v 10, set", "0"},
    {19, "NeckReduction", "double", true, "read-only", "v 11, set", "0"},
    {20, "HeadReduction", "double", true, "read-only", "v 12, set", "0"},
    {21, "ReachActorLeftAnkle", "double", true, "read-only", "v 13, set", "100"},
    {22, "ReachActorRightAnkle", "double", true, "read-only", "v 14, set", "100"},
    {23, "ReachActorLeftKnee", "double", true, "read-only", "v 15, set", "0"},
    {24, "ReachActorRightKnee", "double", true, "read-only", "v 16, set", "0"},
    {25, "ReachActorChest", "double", true, "read-only", "v 17, set", "0"},
    {26, "ReachActorHead", "double", true, "read-only", "v 18, set", "0"},
    {27, "ReachActorLeftWrist", "double", true, "read-only", "v 19, set", "0"},
    {28, "ReachActorRightWrist", "double", true, "read-only", "v 20, set", "0"},
    {29, "ReachActorLeftElbow", "double", true, "read-only", "v 21, set", "0"},
    {30, "ReachActorRightElbow", "double", true, "read-only", "v 22, set", "0"},
    {31, "ReachActorLeftFingerBase", "double", true, "read-only", "v 23, set", "0"},
    {32, "ReachActorRightFingerBase", "double", true, "read-only", "v 24, set", "0"},
    {33, "ReachActorLeftToesBase", "double", true, "read-only", "v 25, set", "0"},
    {34, "ReachActorRightToesBase", "double", true, "read-only", "v 26, set", "0"},
    {35, "ReachActorLeftFingerBaseRotation", "double", true, "read-only", "v 27, set", "0"},
    {36, "ReachActorRightFingerBaseRotation", "double", true, "read-only", "v 28, set", "0"},
    {37, "ReachActorLeftToesBaseRotation", "double", true, "read-only", "v 29, set", "0"},
    {38, "ReachActorRightToesBaseRotation", "double", true, "read-only", "v 30, set", "0"},
    {39, "ReachActorLeftAnkleRotation", "double", true, "read-only", "v 31, set", "100"},
    {40, "ReachActorRightAnkleRotation", "double", true, "read-only", "v 32, set", "100"},
    {41, "ReachActorHeadRotation", "double", true, "read-only", "v 33, set", "0"},
    {42, "ReachActorLeftWristRotation", "double", true, "read-only", "v 34, set", "0"},
    {43, "ReachActorRightWristRotation", "double", true, "read-only", "v 35, set", "0"},
    {44, "ReachActorChestRotation", "double", true, "read-only", "v 36, set", "0"},
    {45, "ReachActorLowerChestRotation", "double", true, "read-only", "v 37, set", "0"},
    {46, "HipsTOffset", "Vector3D", true, "read-only", "v 38, 39, 40, set", "(0, 0, 0)"},
    {47, "ChestTOffset", "Vector3D", true, "read-only", "v 41, 42, 43, set", "(0, 0, 0)"},
    {48, "LeftUpLegRoll", "double", true, "store only", "v 67, set", "60"},
    {49, "LeftUpLegRollMode", "bool", false, "m 67 (bool)", "m 67 (bool), stored", "false"},
    {50, "LeftLegRoll", "double", true, "store only", "v 68, set", "60"},
    {51, "LeftLegRollMode", "bool", false, "m 68 (bool)", "m 68 (bool), stored", "false"},
    {52, "RightUpLegRoll", "double", true, "store only", "v 69, set", "60"},
    {53, "RightUpLegRollMode", "bool", false, "m 69 (bool)", "m 69 (bool), stored", "false"},
    {54, "RightLegRoll", "double", true, "store only", "v 70, set", "60"},
    {55, "RightLegRollMode", "bool", false, "m 70 (bool)", "m 70 (bool), stored", "false"},
    {56, "LeftArmRoll", "double", true, "store only", "v 71, set", "60"},
    {57, "LeftArmRollMode", "bool", false, "m 71 (bool)", "m 71 (bool), stored", "false"},
    {58, "LeftForeArmRoll", "double", true, "store only", "v 72, set", "60"},
    {59, "LeftForeArmRollMode", "bool", false, "m 72 (bool)", "m 72 (bool), stored", "false"},
    {60, "RightArmRoll", "double", true, "store only", "v 73, set", "60"},
    {61, "RightArmRollMode", "bool", false, "m 73 (bool)", "m 73 (bool), stored", "false"},
    {62, "RightForeArmRoll", "double", true, "store only", "v 74, set", "60"},
    {63, "RightForeArmRollMode", "bool", false, "m 74 (bool)", "m 74 (bool), stored", "false"},
    {64, "RollExtractionMode", "enum roll extraction", false, "v 66 (index)", "v 66 (truncated), stored", "0 \"Relative\""},
    {65, "FootFloorContact", "bool", false, "m 44 (bool)", "m 44 (bool), stored", "false"},
    {66, "FootAutomaticToes", "bool", false, "m 52 (bool)", "m 52 (bool), stored", "false"},
    {67, "FootFloorPivot", "enum floor pivot", false, "v 53 (index)", "v 53 (truncated), stored", "0 \"Auto\""},
    {68, "FootBottomToAnkle", "double", false, "v 45, clamp 0.01..1000", "v 45, stored", "7.5"},
    {69, "FootBackToAnkle", "double", false, "v 46, clamp 0.01..1000", "v 46, stored", "4.5"},
    {70, "FootMiddleToAnkle", "double", false, "v 47, clamp 0.01..1000", "v 47, stored", "13"},
    {71, "FootFrontToMiddle", "double", false, "v 48, clamp 0.01..1000", "v 48, stored", "7"},
    {72, "FootInToAnkle", "double", false, "v 49, clamp 0.01..1000", "v 49, stored", "5"},
    {73, "FootOutToAnkle", "double", false, "v 50, clamp 0.01..1000", "v 50, stored", "5"},
    {74, "FootContactSize", "double", false, "v 51, clamp 0.01..1000", "v 51, stored", "100"},
    {75, "FootContactStiffness", "double", true, "read-only", "v 54, set", "0"},
    {76, "FootFingerContactRollStiffness", "double", true, "read-only", "v 173, set", "0"},
    {77, "HandFloorContact", "bool", false, "m 55 (bool)", "m 55 (bool), stored", "false"},
    {78, "HandAutomaticFingers", "bool", false, "m 63 (bool)", "m 63 (bool), stored", "false"},
    {79, "HandFloorPivot", "enum floor pivot", false, "v 64 (index)", "v 64 (truncated), stored", "0 \"Auto\""},
    {80, "HandBottomToWrist", "double", false, "v 56, clamp 0.01..1000", "v 56, stored", "7.5"},
    {81, "HandBackToWrist", "double", false, "v 57, clamp 0.01..1000", "v 57, stored", "4.5"},
    {82, "HandMiddleToWrist", "double", false, "v 58, clamp 0.01..1000", "v 58, stored", "13"},
    {83, "HandFrontToMiddle", "double", false, "v 59, clamp 0.01..1000", "v 59, stored", "7"},
    {84, "HandInToWrist", "double", false, "v 60, clamp 0.01..1000", "v 60, stored", "5"},
    {85, "HandOutToWrist", "double", false, "v 61, clamp 0.01..1000", "v 61, stored", "5"},
    {86, "HandContactSize", "double", false, "v 62, clamp 0.01..1000", "v 62, stored", "100"},
    {87, "HandContactStiffness", "double", true, "read-only", "v 65, set", "0"},
    {88, "HandFingerContactRollStiffness", "double", true, "read-only", "v 169, set", "0"},
    {89, "CtrlPullLeftToeBase", "double", true, "read-only", "v 89, set", "0"},
    {90, "CtrlPullLeftFoot", "double", true, "read-only", "v 90, set", "100"},
    {91, "CtrlPullLeftKnee", "double", true, "read-only", "v 91, set", "0"},
    {92, "CtrlPullRightToeBase", "double", true, "read-only", "v 92, set", "0"},
    {93, "CtrlPullRightFoot", "double", true, "read-only", "v 93, set", "100"},
    {94, "CtrlPullRightKnee", "double", true, "read-only", "v 94, set", "0"},
    {95, "CtrlPullLeftFingerBase", "double", true, "read-only", "v 95, set", "0"},
    {96, "CtrlPullLeftHand", "double", true, "read-only", "v 96, set", "100"},
    {97, "CtrlPullLeftElbow", "double", true, "read-only", "v 97, set", "0"},
    {98, "CtrlPullRightFingerBase", "double", true, "read-only", "v 98, set", "0"},
    {99, "CtrlPullRightHand", "double", true, "read-only", "v 99, set", "100"},
    {100, "CtrlPullRightElbow", "double", true, "read-only", "v 100, set", "0"},
    {101, "CtrlChestPullLeftHand", "double", true, "read-only", "v 101, set", "100"},
    {102, "CtrlChestPullRightHand", "double", true, "read-only", "v 102, set", "100"},
    {103, "CtrlPullHead", "double", true, "read-only", "v 103, set", "0"},
    {104, "CtrlResistHipsPosition", "double", true, "read-only", "v 104, set", "0"},
    {105, "CtrlEnforceGravity", "double", true, "read-only", "v 105, set", "60"},
    {106, "CtrlResistHipsOrientation", "double", true, "read-only", "v 106, set", "0"},
    {107, "CtrlResistChestPosition", "double", true, "read-only", "v 107, set", "0"},
    {108, "CtrlResistChestOrientation", "double", true, "read-only", "v 108, set", "0"},
    {109, "CtrlResistLeftCollar", "double", true, "read-only", "v 109, set", "50"},
    {110, "CtrlResistRightCollar", "double", true, "read-only", "v 110, set", "50"},
    {111, "CtrlResistLeftKnee", "double", true, "read-only", "v 111, set", "50"},
    {112, "CtrlResistMaximumExtensionLeftKnee", "double", true, "read-only", "v 112, set", "50"},
    {113, "CtrlResistCompressionFactorLeftKnee", "double", true, "read-only", "v 113, set", "50"},
    {114, "CtrlResistRightKnee", "double", true, "read-only", "v 114, set", "50"},
    {115, "CtrlResistMaximumExtensionRightKnee", "double", true, "read-only", "v 115, set", "50"},
    {116, "CtrlResistCompressionFactorRightKnee", "double", true, "read-only", "v 116, set", "50"},
    {117, "CtrlResistLeftElbow", "double", true, "read-only", "v 117, set", "50"},
    {118, "CtrlResistMaximumExtensionLeftElbow", "double", true, "read-only", "v 118, set", "50"},
    {119, "CtrlResistCompressionFactorLeftElbow", "double", true, "read-only", "v 119, set", "50"},
    {120, "CtrlResistRightElbow", "double", true, "read-only", "v 120, set", "50"},
    {121, "CtrlResistMaximumExtensionRightElbow", "double", true, "read-only", "v 121, set", "50"},
    {122, "CtrlResistCompressionFactorRightElbow", "double", true, "read-only", "v 122, set", "50"},
    {123, "CtrlSpineStiffness", "double", true, "read-only", "v 123, set", "0"},
    {124, "CtrlNeckStiffness", "double", true, "read-only", "v 124, set", "0"},
    {125, "MirrorMode", "bool", false, "m 125 (bool)", "m 125 (bool), stored", "false"},
    {126, "ShoulderCorrection", "double", true, "read-only", "v 127, set", "0"},
    {127, "LeftKneeKillPitch", "bool", false, "m 128 (bool)", "m 128 (bool), stored", "false"},
    {128, "RightKneeKillPitch", "bool", false, "m 129 (bool)", "m 129 (bool), stored", "false"},
    {129, "LeftElbowKillPitch", "bool", false, "m 130 (bool)", "m 130 (bool), stored", "false"},
    {130, "RightElbowKillPitch", "bool", false, "m 131 (bool)", "m 131 (bool), stored", "false"},
    {131, "HipsTranslationMode", "enum hips translation", false, "v 132 (index)", "v 132 (truncated), stored", "0 \"World Rigid\""},
    {132, "WriteReference", "bool", false, "m 175 (bool)", "m 175 (bool), stored", "false"},
    {133, "SyncMode", "bool", false, "m 176 (bool)", "m 176 (bool), stored", "true"},
    {134, "Damping", "double", true, "read-only", "v 75, set", "0"},
    {135, "OrientationDamping", "double", true, "store only", "v 76, set", "0"},
    {136, "OrientationDampingMode", "enum compensation mode", false, "m 76", "m 76, set", "1 \"Auto\""},
    {137, "DisplacementDamping", "double", true, "store only", "v 77, set", "0"},
    {138, "DisplacementDampingMode", "enum compensation mode", false, "m 77", "m 77, set", "1 \"Auto\""},
    {139, "DisplacementMemory", "double", true, "store only", "v 78, set", "0"},
    {140, "DisplacementMemoryMode", "enum automatic mode", false, "m 78", "m 78, set", "0 \"Auto\""},
    {141, "HipsDisplacementDamping", "double", true, "store only", "v 79, set", "0"},
    {142, "HipsDisplacementDampingMode", "enum automatic mode", false, "m 79", "m 79, set", "0 \"Auto\""},
    {143, "AnkleDisplacementDamping", "double", true, "store only", "v 80, set", "0"},
    {144, "AnkleDisplacementDampingMode", "enum automatic mode", false, "m 80", "m 80, set", "0 \"Auto\""},
    {145, "WristDisplacementDamping", "double", true, "store only", "v 81, set", "0"},
    {146, "WristDisplacementDampingMode", "enum automatic mode", false, "m 81", "m 81, set", "0 \"Auto\""},
    {147, "Stabilization", "double", true, "read-only", "v 82, set", "0"},
    {148, "AnkleStabilizationTime", "double", true, "store only", "v 83, set", "0"},
    {149, "AnkleStabilizationTimeMode", "enum automatic mode", false, "m 83", "m 83, set", "0 \"Auto\""},
    {150, "AnkleStabilizationPerimeter", "double", true, "store only", "v 84, set", "0"},
    {151, "AnkleStabilizationPerimeterMode", "enum automatic mode", false, "m 84", "m 84, set", "0 \"Auto\""},
    {152, "AnkleStabilizationAngularPerimeter", "double", true, "store only", "v 85, set", "0"},
    {153, "AnkleStabilizationAngularPerimeterMode", "enum compensation mode", false, "m 85", "m 85, set", "1 \"Auto\""},
    {154, "AnkleStabilizationFloorProximity", "double", true, "store only", "v 86, set", "0"},
    {155, "AnkleStabilizationFloorProximityMode", "enum compensation mode", false, "m 86", "m 86, set", "1 \"Auto\""},
    {156, "AnkleStabilizationDamping", "double", true, "store only", "v 87, set", "0"},
    {157, "AnkleStabilizationDampingMode", "enum compensation mode", false, "m 87", "m 87, set", "0 \"Off\""},
    {158, "AnkleStabilizationRecoveryTime", "double", true, "store only", "v 88, set", "0"},
    {159, "AnkleStabilizationRecoveryTimeMode", "enum compensation mode", false, "m 88", "m 88, set", "1 \"Auto\""},
    {160, "LeftHandThumbTip", "double", false, "v 141, clamp 0.01..1000", "v 141, stored", "0.5"},
    {161, "LeftHandIndexTip", "double", false, "v 142, clamp 0.01..1000", "v 142, stored", "0.5"},
    {162, "LeftHandMiddleTip", "double", false, "v 143, clamp 0.01..1000", "v 143, stored", "0.5"},
    {163, "LeftHandRingTip", "double", false, "v 144, clamp 0.01..1000", "v 144, stored", "0.5"},
    {164, "LeftHandPinkyTip", "double", false, "v 145, clamp 0.01..1000", "v 145, stored", "0.5"},
    {165, "LeftHandExtraFingerTip", "double", false, "v 146, clamp 0.01..1000", "v 146, stored", "0.5"},
    {166, "RightHandThumbTip", "double", false, "v 147, clamp 0.01..1000", "v 147, stored", "0.5"},
    {167, "RightHandIndexTip", "double", false, "v 148, clamp 0.01..1000", "v 148, stored", "0.5"},
    {168, "RightHandMiddleTip", "double", false, "v 149, clamp 0.01..1000", "v 149, stored", "0.5"},
    {169, "RightHandRingTip", "double", false, "v 150, clamp 0.01..1000", "v 150, stored", "0.5"},
    {170, "RightHandPinkyTip", "double", false, "v 151, clamp 0.01..1000", "v 151, stored", "0.5"},
    {171, "RightHandExtraFingerTip", "double", false, "v 152, clamp 0.01..1000", "v 152, stored", "0.5"},
    {172, "LeftFootThumbTip", "double", false, "v 153, clamp 0.01..1000", "v 153, stored", "0.5"},
    {173, "LeftFootIndexTip", "double", false, "v 154, clamp 0.01..1000", "v 154, stored", "0.5"},
    {174, "LeftFootMiddleTip", "double", false, "v 155, clamp 0.01..1000", "v 155, stored", "0.5"},
    {175, "LeftFootRingTip", "double", false, "v 156, clamp 0.01..1000", "v 156, stored", "0.5"},
    {176, "LeftFootPinkyTip", "double", false, "v 157, clamp 0.01..1000", "v 157, stored", "0.5"},
    {177, "LeftFootExtraFingerTip", "double", false, "v 158, clamp 0.01..1000", "v 158, stored", "0.5"},
    {178, "RightFootThumbTip", "double", false, "v 159, clamp 0.01..1000", "v 159, stored", "0.5"},
    {179, "RightFootIndexTip", "double", false, "v 160, clamp 0.01..1000", "v 160, stored", "0.5"},
    {180, "RightFootMiddleTip", "double", false, "v 161, clamp 0.01..1000", "v 161, stored", "0.5"},
    {181, "RightFootRingTip", "double", false, "v 162, clamp 0.01..1000", "v 162, stored", "0.5"},
    {182, "RightFootPinkyTip", "double", false, "v 163, clamp 0.01..1000", "v 163, stored", "0.5"},
    {183, "RightFootExtraFingerTip", "double", false, "v 164, clamp 0.01..1000", "v 164, stored", "0.5"},
    {184, "FingerSolving", "bool", false, "m 165 (bool)", "m 165 (bool), stored", "true"},
    {185, "FootFingerContact", "bool", false, "m 171 (bool)", "m 171 (bool), stored", "false"},
    {186, "FootContactType", "enum contact type", false, "v 170 (index)", "v 170 (truncated), stored", "0 \"Normal\""},
    {187, "FootFingerContactMode", "enum finger contact mode", false, "v 172 (index)", "v 172 (truncated), stored", "1 \"Spread\""},
    {188, "HandFingerContact", "bool", false, "m 167 (bool)", "m 167 (bool), stored", "false"},
    {189, "HandContactType", "enum contact type", false, "v 166 (index)", "v 166 (truncated), stored", "0 \"Normal\""},
    {190, "HandFingerContactMode", "enum finger contact mode", false, "v 168 (index)", "v 168 (truncated), stored", "1 \"Spread\""},
    {191, "ContactBehaviour", "enum contact behaviour", false, "v 174 (index)", "v 174 (truncated), stored", "0 \"Never Sync\""},
};
// clang-format on

// The parameter a published "v i" or "m i" entry names; -1 for none.
int ParameterOf(const char* entry)
{
    // The letter and the space are both required, so "store only", "read-only" and "-" give -1.
    // Conversion stops at the first character that is no digit: "v 45, stored" gives 45, and "v
    // 38, 39, 40, set" gives 38, from which callers count on to 39 and 40.
    return (entry[0] == 'v' || entry[0] == 'm') && entry[1] == ' ' ? std::atoi(entry + 2) : -1;
}
// Looks at the first letter only, so it means something just for entries in which ParameterOf has
// found a parameter.
bool ReadsMode(const char* entry) { return entry[0] == 'm'; }

// A published number, whatever the process's decimal point.
double Number(const std::string& text)
{
    std::istringstream in(text);
    // The classic locale always reads "7.5" with a point; under a locale with a decimal comma the
    // same text could stop at 7.
    in.imbue(std::locale::classic());
    // Text that is no number leaves zero as the result.
    double value = 0.0;
    in >> value;
    return value;
}

// Translates the table's type names into the codes GetPropertyType returns. An unknown name gives
// -1, so a misspelt row fails its type check instead of passing unnoticed.
int ValueTypeOf(const char* type)
{
    if (std::strcmp(type, "bool") == 0)
        return 2;
    if (std::strcmp(type, "double") == 0)
        return 4;
    if (std::strcmp(type, "Vector3D") == 0)
        return 13;
    // Compares just the first five characters, so "enum posture" and "enum floor pivot" both count
    // as enumerations.
    return std::strncmp(type, "enum ", 5) == 0 ? 6 : -1;
}

// Supplies a fresh manager and scene for each test, with shortcuts from a character to its
// property set and to single properties. Google Test builds a new fixture object per test, so
// nothing set on a character leaks into the next one.
class YMoxCharacterPropertiesTest : public ::testing::Test {
protected:
    // Creation returns an index that is looked up at once. Names need not be unique: a test may
    // ask for "Body" again and again and gets a character with default settings each time.
    YMoxCharacter* NewCharacter(const char* name) { return mScene->GetCharacter(mScene->CreateCharacter(name)); }
    static YMoxCharacterProperties* SetOf(YMoxCharacter* character)
    {
        // The cast is unchecked. It rests on a character's property set being of this class, which
        // the first test confirms with IsA.
        return static_cast<YMoxCharacterProperties*>(character->GetProperties());
    }
    static YProperty* Find(YMoxCharacter* character, const char* name)
    {
        YProperty* property = character->GetProperties()->FindProperty(name);
        // A missing property is reported by name, but null is still returned and most callers
        // dereference it, so a wrong name ends in a crash right after the message.
        EXPECT_NE(property, nullptr) << name;
        return property;
    }

    YMoxObjectManager mManager;
    // Depends on mManager being declared above it, since the initialiser calls the manager during
    // construction.
    YMoxScene* mScene = mManager.CreateScene();
};

TEST_F(YMoxCharacterPropertiesTest, TypedMembersInOrderWithTheirDefaultsAndFlags)
{
    YMoxCharacter* character = NewCharacter("Body");
    YMoxPropertyHandler* set = character->GetProperties();
    // The total is made of 191 typed properties, 187 link properties and 5 lists. It is an ASSERT
    // because the loop below reads by position and means nothing if the count is off.
    ASSERT_EQ(set->GetPropertyCount(), 383);
    EXPECT_TRUE(set->IsA(YMoxCharacterProperties::StaticClassId()));
    EXPECT_TRUE(set->IsA(YMoxPropertyHandler::StaticClassId()));
    for (const PublishedRow& row : kPublished) {
        // Adds the property's name to failures inside the loop, which would otherwise all point at
        // the same few lines.
        SCOPED_TRACE(row.name);
        YProperty* property = set->GetProperty(row.position - 1);
        ASSERT_NE(property, nullptr);
        EXPECT_STREQ(property->GetName(), row.name);
        EXPECT_EQ(property->GetPropertyType(), ValueTypeOf(row.type));
        EXPECT_EQ(property->IsAnimatable(), row.animatable);
        // "store only" does not mean read-only: such a property accepts values but passes none on
        // to a parameter.
        EXPECT_EQ(property->IsReadOnly(), std::strcmp(row.setter, "read-only") == 0);
        // Exactly one typed property carries this flag, so the comparison is also a check that the
        // others do not.
        EXPECT_EQ(property->HasFlag(0x1), std::strcmp(row.name, "SyncMode") == 0);
        std::string value = row.value;
        // The branches go from the most specific text to the least. A plain number has no mark of
        // its own, so it has to be what remains at the end.
        if (value == "true" || value == "false") {
            EXPECT_EQ(property->GetInt(), value == "true" ? 1 : 0);
        } else if (value == "(0, 0, 0)") {
            // Only the two Vector3D rows, 46 and 47, carry this text, and that is what the
            // downcast relies on.
            const YVector4& v = static_cast<YTypedProperty<YPropertyKind::Vector3D>*>(property)->Get();
            EXPECT_EQ(v[0], 0.0);
            EXPECT_EQ(v[1], 0.0);
            EXPECT_EQ(v[2], 0.0);
            // The fourth component is 1 although the table shows just three numbers.
            EXPECT_EQ(v[3], 1.0);
        } else if (value.find('"') != std::string::npos) {
            // An enumeration: index and text.
            const int index = std::atoi(value.c_str());
            // The conversion to an index stopped at the space, so 1 "Auto" gave 1.
            EXPECT_EQ(property->GetInt(), index);
            // Cuts out what lies between the first and the last quote. In 1 "Auto" they stand at 2
            // and 7, so 7 - 2 - 1 = 4 characters are taken from position 3. Labels with spaces,
            // such as "Never Sync", come out whole.
            const std::string text = value.substr(value.find('"') + 1, value.rfind('"') - value.find('"') - 1);
            EXPECT_STREQ(property->GetEnumLabel(index), text.c_str());
        } else {
            // Exact equality is fine here, because the same decimal text gives the same double on
            // both sides.
            EXPECT_EQ(property->GetDouble(), Number(value));
        }
    }
}

TEST_F(YMoxCharacterPropertiesTest, LinkPropertiesThenTheFiveLists)
{
    YMoxCharacter* character = NewCharacter("Body");
    YMoxPropertyHandler* set = character->GetProperties();
    // Zero-based index of the first property after the 191 typed ones. It advances only for ids
    // that have a name, so it runs independently of id.
    int position = 191;
    YString name;
    for (int id = 0; id < ycharacter::kLinkCount; ++id) {
        SCOPED_TRACE(id);
        // Ids may have gaps. An id without a name has no link property, and the position must not
        // move for it, or every later comparison would be shifted by one.
        if (!GetCharacterLinkNameById(id, name)) {
            EXPECT_EQ(character->GetLinkProperty(id), nullptr);
            continue;
        }
        YProperty* property = set->GetProperty(position++);
        EXPECT_STREQ(property->GetName(), (std::string(name.Buffer()) + "Link").c_str());
        EXPECT_TRUE(property->IsObjectList());
        // The user word ties the property back to its link id, which the position cannot do once
        // ids have been skipped.
        EXPECT_EQ(property->GetUserWord(), id);
        EXPECT_EQ(character->GetLinkProperty(id), property);
    }
    // From 191 to 378 makes 187 named links, and 378 is where the five lists begin. The two names
    // checked next pin both ends of that range.
    EXPECT_EQ(position, 378);
    EXPECT_STREQ(set->GetProperty(191)->GetName(), "HipsLink");
    EXPECT_STREQ(set->GetProperty(377)->GetName(), "RightFootExtraFinger4Link");
    EXPECT_NE(set->FindProperty("ReferenceLink"), nullptr);
    const struct {
        const char* name;
        uint32_t direction;
        bool typedChild;
    } lists[] = {
        {"SourceObject", YPlug::kAcceptsSources, true}, {"DestinationObject", YPlug::kAcceptsDestinations, true},
        {"Actor", YPlug::kAcceptsSources, false},       {"Character", YPlug::kAcceptsSources, false},
        {"ControlSet", YPlug::kAcceptsSources, false},
    };
    // Masks out the two direction bits, so other plug flags may change without breaking the
    // comparisons.
    const uint32_t kDirections = YPlug::kAcceptsSources | YPlug::kAcceptsDestinations;
    // A link property accepts connections both ways, whereas each of the five lists accepts a
    // single direction.
    EXPECT_EQ(set->GetProperty(191)->YPlug::GetFlags() & kDirections, kDirections);
    for (int i = 0; i < 5; ++i) {
        YProperty* property = set->GetProperty(378 + i);
        EXPECT_STREQ(property->GetName(), lists[i].name);
        EXPECT_TRUE(property->IsObjectList());
        // The YPlug:: qualifier makes sure the flags of the plug part of the property are the ones
        // read.
        EXPECT_EQ(property->YPlug::GetFlags() & kDirections, lists[i].direction) << lists[i].name;
        EXPECT_EQ(property->IsTypedChild(), lists[i].typedChild) << lists[i].name;
        // The list number used by GetListProperty equals the offset from 378, so the order of this
        // table has to follow the enumeration of the lists.
        EXPECT_EQ(SetOf(character)->GetListProperty(i), property);
    }
    // One past the end and one before the start both give null rather than a neighbouring
    // property.
    EXPECT_EQ(SetOf(character)->GetListProperty(5), nullptr);
    EXPECT_EQ(SetOf(character)->GetListProperty(-1), nullptr);
}

TEST_F(YMoxCharacterPropertiesTest, EnumerationTexts)
{
    YMoxCharacter* character = NewCharacter("Body");
    // The foot and hand variants share their first labels in the table of defaults but differ at
    // index 2, so both are listed. A null text stands for an index just past the last label.
    const struct {
        const char* property;
        int index;
        const char* text;
    } cases[] = {
        {"FootFloorPivot", 2, "Toes"},
        {"HandFloorPivot", 2, "Fingers"},
        {"FootFloorPivot", 3, nullptr},
        {"HandFloorPivot", 3, nullptr},
        {"FootContactType", 2, "ToeBase"},
        {"HandContactType", 2, "FingerBase"},
        {"FootFingerContactMode", 2, "Sticky & Spread"},
        {"Posture", 1, "Quadruped"},
        {"DisplacementMemoryMode", 1, "User"},
        {"ScaleCompensationMode", 0, "Off"},
        {"HipsTranslationMode", 1, "Body Rigid"},
        {"ContactBehaviour", 2, "Always Sync"},
        {"RollExtractionMode", 1, "Absolute"},
    };
    for (const auto& c : cases) {
        const char* text = Find(character, c.property)->GetEnumLabel(c.index);
        // Null needs its own comparison, since it means that no label exists, which is different
        // from an empty one.
        if (c.text)
            EXPECT_STREQ(text, c.text) << c.property;
        else
            EXPECT_EQ(text, nullptr) << c.property;
    }
}

TEST_F(YMoxCharacterPropertiesTest, SettersStoreAndWriteTheirParameter)
{
    // NaN compares false with every number, so a clamp written in the wrong order would let it
    // through. The setter is expected to turn it into the lower limit, 0.01.
    const double kNaN = std::nan("");
    const struct {
        const char* property;
        // Kept as a double for all properties and cast to an int for those that are not doubles.
        double set;
        // What the property itself reads afterwards, which differs from the input when the setter
        // clamps or refuses.
        double stored;
        int parameter;
        bool mode; // the parameter's mode value rather than its value
        // What the parameter holds afterwards. For "ScaleCompensation" the property shows 50 while
        // the parameter stays at its default 100, because that setter stores only in the property.
        double parameterValue;
    } cases[] = {
        {"FootBottomToAnkle", 0, 0.01, 45, false, 0.01},
        {"FootBottomToAnkle", 5000, 1000, 45, false, 1000},
        {"FootBottomToAnkle", 0.01, 0.01, 45, false, 0.01},
        {"FootBottomToAnkle", 1000, 1000, 45, false, 1000},
        {"FootBottomToAnkle", kNaN, 0.01, 45, false, 0.01},
        {"HandContactSize", 5, 5, 62, false, 5}, // the setter's limits, not the table's (10)
        {"RightFootExtraFingerTip", 2000, 1000, 164, false, 1000},
        {"PullIterationCount", -3, 0, 0, false, 0},
        {"PullIterationCount", 31, 30, 0, false, 30},
        {"PullIterationCount", 12.5, 12.5, 0, false, 12.5},
        {"ScaleCompensation", 50, 50, 3, false, 100}, // store only
        {"ForceActorSpace", 1, 1, 2, true, 1},
        {"SyncMode", 0, 0, 176, true, 0},
        {"ScaleCompensationMode", 2, 2, 3, true, 2},
        {"ScaleCompensationMode", 3, 1, 3, true, 1}, // refused: the property shows the parameter's
        {"DisplacementMemoryMode", 2, 0, 78, true, 0},
        {"Posture", 1, 1, 1, false, 1.0},
        {"ContactBehaviour", 7, 7, 174, false, 7.0}, // any index is stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.set));
        // A new character per row starts from the defaults. Reusing one would let an earlier row
        // change the parameter that a later row expects to find untouched.
        YMoxCharacter* character = NewCharacter("Body");
        YProperty* property = Find(character, c.property);
        // Doubles go through SetDouble and all the rest through SetInt. Both must return true even
        // where the value is clamped or refused: mode 3 for "ScaleCompensationMode" counts as set
        // although the property then shows 1.
        if (property->GetPropertyType() == 4)
            EXPECT_TRUE(property->SetDouble(c.set));
        else
            EXPECT_TRUE(property->SetInt(static_cast<int>(c.set)));
        // GetDouble also reads booleans and enumerations, so one comparison serves all rows.
        EXPECT_EQ(property->GetDouble(), c.stored);
        YCharacterParameters* parameters = character->GetParameters();
        // Value and mode are separate entries under the same parameter number: parameter 3 has a
        // value of 100 and, independently, a mode of 0, 1 or 2.
        if (c.mode)
            EXPECT_EQ(parameters->GetParameterMode(c.parameter), static_cast<int>(c.parameterValue));
        else
            EXPECT_EQ(parameters->GetParameterValue(c.parameter), c.parameterValue);
    }
}

// Values every parameter can take back unchanged through its property: in
// the setters' limits, whole numbers for choices, accepted mode values.
void SetDistinctParameters(YCharacterParameters& parameters)
{
    for (int i = 0; i < kCharacterParameterCount; ++i) {
        // Choices alternate between 1 and 2, so they are whole and not the usual default of 0.
        // Others get 1.5 + i / 8, which is exact in binary and different for each i: parameter 45
        // gets 7.125 and parameter 46 gets 7.25, so a property tied to its neighbour is noticed.
        const bool choice = GetCharacterParameterKind(i) == eParameterKindChoice;
        parameters.SetParameterValue(i, choice ? 1.0 + i % 2 : 1.5 + i * 0.125);
        const int mode = GetCharacterParameterMode(i);
        // A two-state mode refuses 2, so only three-state modes get it. Both values are nonzero,
        // so a mode read as a boolean comes out true.
        parameters.SetParameterMode(i, mode == eParameterModeThreeState ? 2 : mode == eParameterModeTwoState ? 1 : 1);
    }
}

TEST_F(YMoxCharacterPropertiesTest, RefreshReadsEveryTiedParameter)
{
    YMoxCharacter* character = NewCharacter("Body");
    YCharacterParameters& parameters = *character->GetParameters();
    // Writing to the parameters does not by itself show in the properties; the refresh that
    // follows has to carry the values across.
    SetDistinctParameters(parameters);
    SetOf(character)->RefreshFromParameters();
    for (const PublishedRow& row : kPublished) {
        SCOPED_TRACE(row.name);
        // Gives -1 for "Active", "Lock" and "Weight", which no parameter feeds; those rows are
        // skipped below.
        const int i = ParameterOf(row.refresh);
        YProperty* property = character->GetProperties()->GetProperty(row.position - 1);
        if (i < 0)
            continue;
        if (ReadsMode(row.refresh)) {
            // A boolean property reduces the mode to 0 or 1, and as the helper left no mode at
            // zero, 1 is expected. Enumerations show the mode number itself.
            EXPECT_EQ(property->GetInt(), std::strstr(row.refresh, "(bool)") ? 1 : parameters.GetParameterMode(i));
        } else if (ValueTypeOf(row.type) == 13) {
            const YVector4& v = static_cast<YTypedProperty<YPropertyKind::Vector3D>*>(property)->Get();
            // The row names the first of three neighbouring parameters. For "HipsTOffset" that is
            // 38, so 39 and 40 supply the other two components.
            EXPECT_EQ(v[0], parameters.GetParameterValue(i));
            EXPECT_EQ(v[1], parameters.GetParameterValue(i + 1));
            EXPECT_EQ(v[2], parameters.GetParameterValue(i + 2));
            // Comes from no parameter; the refresh has to leave it at 1.
            EXPECT_EQ(v[3], 1.0);
        } else {
            // Serves enumerations as well, since the choices were set to whole numbers that
            // truncation does not change.
            EXPECT_EQ(property->GetDouble(), parameters.GetParameterValue(i));
        }
    }
}

// A choice held as a double (from a file, unchecked) becomes an index by
// truncation that stays defined for every double.
TEST_F(YMoxCharacterPropertiesTest, ChoiceValuesTruncateSafely)
{
    // Converting a double outside the range of int is undefined in C++, so the ends are expected
    // to saturate and NaN to give 0. Truncation goes towards zero: -1.9 gives -1, not -2.
    const struct {
        double value;
        int index;
    } cases[] = {{1.9, 1}, {-1.9, -1}, {1e300, INT_MAX}, {-1e300, INT_MIN}, {std::nan(""), 0}};
    // One character is enough, because each refresh overwrites the index left by the case before.
    YMoxCharacter* character = NewCharacter("Body");
    for (const auto& c : cases) {
        character->GetParameters()->SetParameterValue(1, c.value); // "Posture"
        SetOf(character)->RefreshFromParameters();
        EXPECT_EQ(Find(character, "Posture")->GetInt(), c.index) << c.value;
    }
}

// Settings survive a trip through the properties: refreshed before they
// are stored, and written back into the parameters after they are read.
TEST_F(YMoxCharacterPropertiesTest, ParametersSurviveATripThroughTheProperties)
{
    YMoxCharacter* written = NewCharacter("Written");
    SetDistinctParameters(*written->GetParameters());
    // Replaces the 12.75 the helper gave this parameter. The matching property refuses ordinary
    // setting, so the value can only arrive through the refresh, the copy and the store.
    written->GetParameters()->SetParameterValue(90, 40.0); // "CtrlPullLeftFoot", read-only
    // Has to come before the copying. The properties still show the defaults until then, and those
    // would be copied instead of the settings.
    SetOf(written)->RefreshFromParameters();
    YMoxCharacter* read = NewCharacter("Read");
    // Covers only the typed properties at the front of the set; links and lists hold connections
    // rather than values.
    for (int i = 0; i < ycharacter::kTypedPropertyCount; ++i)
        EXPECT_TRUE(read->GetProperties()->GetProperty(i)->CopyValue(written->GetProperties()->GetProperty(i))) << i;
    // Moves what the properties now hold into the parameters. Read-only properties need this step,
    // as they have no setter that would write through.
    SetOf(read)->StoreToParameters();
    EXPECT_EQ(read->GetParameters()->GetParameterValue(90), 40.0);
    for (const PublishedRow& row : kPublished) {
        const int i = ParameterOf(row.refresh);
        // A vector row stands for three parameters in a row, any other for one.
        const int count = ValueTypeOf(row.type) == 13 ? 3 : 1;
        // The test on i inside the loop condition skips rows without a parameter. Mode rows are
        // never vectors, so they run once and need no offset.
        for (int k = 0; i >= 0 && k < count; ++k) {
            if (ReadsMode(row.refresh))
                EXPECT_EQ(read->GetParameters()->GetParameterMode(i), written->GetParameters()->GetParameterMode(i))
                    << row.name;
            else
                EXPECT_EQ(read->GetParameters()->GetParameterValue(i + k),
                          written->GetParameters()->GetParameterValue(i + k))
                    << row.name;
        }
    }
}

TEST_F(YMoxCharacterPropertiesTest, HipsOffsetReadsAsAPoint)
{
    YMoxCharacter* character = NewCharacter("Body");
    for (int i = 0; i < 3; ++i)
        character->GetParameters()->SetParameterValue(38 + i, i + 1.0);
    // Gathers the separate parameters 38, 39 and 40 into one vector property.
    SetOf(character)->RefreshFromParameters();
    const YVector4& v = static_cast<YTypedProperty<YPropertyKind::Vector3D>*>(Find(character, "HipsTOffset"))->Get();
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 2.0);
    EXPECT_EQ(v[2], 3.0);
    // The fourth component stays 1, which is what makes the vector a point rather than a
    // direction.
    EXPECT_EQ(v[3], 1.0);
}

TEST_F(YMoxCharacterPropertiesTest, LinksFollowConnectedNodeSets)
{
    YMoxCharacter* character = NewCharacter("Body");
    YMoxNode* node = mManager.CreateNode("Pelvis");
    YMoxCharacterLink link;
    // The link starts with a name and an offset but no node, so the test can tell what a
    // connection adds from what was there before.
    link.name = "Model::Pelvis";
    link.rotationOffset = YVector4(10, 20, 30, 1);
    ASSERT_TRUE(character->SetCharacterLink(0, link, false));
    auto* hips = static_cast<YPropertyObjectList*>(Find(character, "HipsLink"));

    // Connecting the node's property set, not the node itself, is what fills the link. The node is
    // entered, and the name and offsets set earlier stay.
    ASSERT_TRUE(hips->Add(node->GetProperties()));
    YMoxCharacterLink out;
    ASSERT_TRUE(character->GetCharacterLink(0, &out));
    EXPECT_EQ(out.node, node);
    EXPECT_STREQ(out.name.Buffer(), "Model::Pelvis");
    EXPECT_EQ(out.rotationOffset[1], 20.0);

    // Disconnecting takes away only the node. The name remains, so the link can still say which
    // node it is meant for.
    ASSERT_TRUE(hips->Clear());
    ASSERT_TRUE(character->GetCharacterLink(0, &out));
    EXPECT_EQ(out.node, nullptr);
    EXPECT_STREQ(out.name.Buffer(), "Model::Pelvis");
    // The link has to release its hold on the node as well as forget the pointer.
    EXPECT_EQ(node->GetCharacterReferenceCount(), 0);

    // The other way: the link moved to a node fills the property, and the
    // property's connection leaves the link as it was set.
    ASSERT_TRUE(character->SetCharacterLink(0, YMoxCharacterLink{node, "Model::Pelvis"}, true));
    // With true as the last argument the node's property set is expected in the property too, so
    // link and connections agree.
    EXPECT_EQ(hips->GetPlugAt(0), node->GetProperties());
    ASSERT_TRUE(character->GetCharacterLink(0, &out));
    EXPECT_EQ(out.node, node);
}

// A source that leaves after the link has moved on to another node leaves
// the new node in place; a node destroyed while its set is connected
// empties the link and the property and keeps the name.
TEST_F(YMoxCharacterPropertiesTest, LinksOutliveTheirFormerSources)
{
    YMoxCharacter* character = NewCharacter("Body");
    YMoxNode* first = mManager.CreateNode("First");
    YMoxNode* second = mManager.CreateNode("Second");
    auto* hips = static_cast<YPropertyObjectList*>(Find(character, "HipsLink"));
    // Passing false leaves the property alone, so link and property can be brought to differ on
    // purpose in the steps below.
    ASSERT_TRUE(character->SetCharacterLink(0, YMoxCharacterLink{nullptr, "Model::Pelvis"}, false));
    ASSERT_TRUE(hips->Add(first->GetProperties()));
    // The link now names second while the property still lists first.
    ASSERT_TRUE(character->SetCharacterLink(0, YMoxCharacterLink{second, "Model::Pelvis"}, false));
    // First leaves here. The link may be emptied only if it still holds the node that leaves,
    // otherwise second would be lost.
    ASSERT_TRUE(hips->Clear());
    YMoxCharacterLink out;
    ASSERT_TRUE(character->GetCharacterLink(0, &out));
    EXPECT_EQ(out.node, second);
    // First lost its hold when the link moved on, and its late departure must not release it a
    // second time.
    EXPECT_EQ(first->GetCharacterReferenceCount(), 0);

    // Offsets set without a node or a name stay when a node arrives.
    YMoxCharacterLink offsetsOnly;
    offsetsOnly.scalingOffset = YVector4(2, 3, 4, 1);
    // Accepted although the link has neither node nor name; its offsets alone are worth keeping.
    ASSERT_TRUE(character->SetCharacterLink(1, offsetsOnly, false));
    auto* leftUpLeg = static_cast<YPropertyObjectList*>(Find(character, "LeftUpLegLink"));
    ASSERT_TRUE(leftUpLeg->Add(first->GetProperties()));
    ASSERT_TRUE(character->GetCharacterLink(1, &out));
    EXPECT_EQ(out.node, first);
    // Index 1 is the second component, set to 3 above; a link built anew for the arriving node
    // would have lost it.
    EXPECT_EQ(out.scalingOffset[1], 3.0);

    // The link already holds second from before. Connecting it now means that the destruction
    // below happens while both the link and the property refer to it.
    ASSERT_TRUE(hips->Add(second->GetProperties()));
    ASSERT_TRUE(mManager.DestroyNode(second, false));
    ASSERT_TRUE(character->GetCharacterLink(0, &out));
    EXPECT_EQ(out.node, nullptr);
    EXPECT_STREQ(out.name.Buffer(), "Model::Pelvis");
    // The destroyed node's property set must have left the list by itself, or the list would keep
    // a dangling entry.
    EXPECT_EQ(hips->GetCount(), 0);
}

// Sources that are not a node's property set, and lists that are not the
// character's link properties, change no link.
TEST_F(YMoxCharacterPropertiesTest, OtherSourcesAndListsLeaveLinksAlone)
{
    YMoxCharacter* character = NewCharacter("Body");
    YMoxCharacter* other = NewCharacter("Other");
    YMoxNode* node = mManager.CreateNode("Pelvis");
    YMoxNode* stranger = mManager.CreateNode("Stranger");
    // Gives link 0 a known node, so that each of the connections below can be seen to leave it in
    // place.
    ASSERT_TRUE(character->SetCharacterLink(0, YMoxCharacterLink{node, "Model::Pelvis"}, false));

    auto* hips = static_cast<YPropertyObjectList*>(Find(character, "HipsLink"));
    // The connection itself is accepted; what the source is decides whether the link reacts.
    ASSERT_TRUE(hips->Add(other->GetProperties())); // a property set, but no node's
    // Carries the same user word as the Hips link, so a character that went by that number alone
    // would mistake this list for link 0 and enter the stranger there.
    YPropertyObjectList* extra = CreatePropertyObjectList(character->GetProperties(), "Extra", 0, kNoClassId, 1,
                                                          YPlug::kAcceptsSources, 0); // user word 0, as Hips
    ASSERT_NE(extra, nullptr);
    ASSERT_TRUE(extra->Add(stranger->GetProperties()));
    ASSERT_TRUE(
        SetOf(character)->GetListProperty(YMoxCharacterProperties::eSourceObject)->Add(stranger->GetProperties()));

    YMoxCharacterLink out;
    ASSERT_TRUE(character->GetCharacterLink(0, &out));
    EXPECT_EQ(out.node, node);
    // Neither of its two connections may count as a character's hold on the node.
    EXPECT_EQ(stranger->GetCharacterReferenceCount(), 0);
    // The departure is filtered like the arrival: the set that leaves belongs to no node, so the
    // link keeps what it has.
    ASSERT_TRUE(hips->Clear());
    ASSERT_TRUE(character->GetCharacterLink(0, &out));
    EXPECT_EQ(out.node, node);
}

// A value written through a user property of the character reaches its
// channel in the default take.
TEST_F(YMoxCharacterPropertiesTest, UserPropertyValuesReachTheChannels)
{
    YMoxCharacter* character = NewCharacter("Body");
    YMoxUserProperty* gain = mManager.CreateUserPropertyByName("Gain", "Real", "");
    ASSERT_NE(gain, nullptr);
    // Set before the property joins the character, so it is already animatable when it is added.
    gain->ModifyFlag(YMoxUserProperty::kAnimatable, true);
    character->AddUserProperty(gain);
    // Written after the property was added, so the value has to travel to the channel instead of
    // being picked up when the channel is made.
    gain->SetDouble(4.0);
    YFCurveNode* channel = character->GetDefaultTakeNode()->GetCurveNode()->Find("Gain");
    // The channel goes by the property's own name; without it the next line would dereference
    // null.
    ASSERT_NE(channel, nullptr);
    // The curve holds floats, and 4 is exact in that format, so plain equality works.
    EXPECT_EQ(channel->GetFCurve()->GetValue(), 4.0f);
}

// A control-set plug's property set connected to "ControlSet" fills the
// control set; leaving, or connecting elsewhere, changes nothing.
TEST_F(YMoxCharacterPropertiesTest, AControlSetPlugFillsTheControlSet)
{
    YMoxCharacter* character = NewCharacter("Body");
    YMoxControlSetPlug* plug = mScene->GetControlSetPlug(mScene->CreateControlSetPlug("Rig"));
    ASSERT_NE(plug, nullptr);
    // Set before any connection, since the control set takes its content at the moment the plug is
    // connected.
    plug->GetControlSetPlugProperties()->SetControlSetType(2);
    YMoxCharacterProperties* set = SetOf(character);
    // The same property set goes to another list first. The connection succeeds, but the type must
    // not change, which shows that the list decides and not the source alone.
    ASSERT_TRUE(set->GetListProperty(YMoxCharacterProperties::eSourceObject)->Add(plug->GetProperties()));
    EXPECT_NE(character->GetControlSet()->GetType(), 2);

    YPropertyObjectList* controlSet = set->GetListProperty(YMoxCharacterProperties::eControlSet);
    ASSERT_TRUE(controlSet->Add(plug->GetProperties()));
    // The plug's type 2 has been taken over without a separate update call.
    EXPECT_EQ(character->GetControlSet()->GetType(), 2);
    ASSERT_TRUE(controlSet->Clear());
    // The content was copied into the control set, so it outlasts the connection it came from.
    EXPECT_EQ(character->GetControlSet()->GetType(), 2);
}

} // namespace

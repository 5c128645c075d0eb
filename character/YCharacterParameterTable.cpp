/*
 * Describes the 177 character parameters in one constant array and answers lookups by index, by
 * name and by list value. A parameter's index is its row position, and the getters check it with
 * IsCharacterParameterIndex before touching the array, giving a neutral answer when it is out of
 * range. Name lookup runs the other way, through a hash map built from the same rows on first use.
 * Separate short lists turn the values of choice parameters, and mode values, into display text
 * through TextAt, which answers null where no text exists.
 */
#include "character/YCharacterParameterTable.h"

#include <string_view>
#include <unordered_map>

namespace {

// One row per parameter, in index order: parent, name, mode, kind,
// component word, minimum, maximum, invert, second flag, default mode,
// default value. The names are part of the file form (the native character
// block stores parameters by name), "ReachActorLeftAnkleRotationRotation"
// included.
constexpr YCharacterParameterInfo kRows[] = {
    {-1, "PullIterationCount", 0, 1, 0, 0.0, 30.0, false, false, 0, 10.0},                     // 0
    {-1, "Posture", 0, 5, 0, 0.0, 2.0, false, true, 0, 0.0},                                   // 1
    {-1, "ForceActorSpace", 1, 0, 0, 0.0, 0.0, false, false, 0, 0.0},                          // 2
    {-1, "ScaleCompensation", 2, 1, 0, 1.0, 1000.0, false, false, 1, 100.0},                   // 3
    {-1, "HipsHeightCompensation", 2, 3, 0, -1000.0, 1000.0, false, false, 1, 0.0},            // 4
    {-1, "AnkleHeightCompensation", 2, 3, 0, -1000.0, 1000.0, false, false, 1, 0.0},           // 5
    {-1, "AnkleProximityCompensation", 2, 3, 0, -1000.0, 1000.0, false, false, 1, 0.0},        // 6
    {-1, "MassCenterCompensation", 1, 1, 0, 0.0, 120.0, false, false, 1, 80.0},                // 7
    {-1, "ApplyLimits", 1, 0, 0, 0.0, 100.0, false, false, 0, 0.0},                            // 8
    {-1, "ChestReduction", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                         // 9
    {-1, "CollarReduction", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                        // 10
    {-1, "NeckReduction", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                          // 11
    {-1, "HeadReduction", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                          // 12
    {-1, "ReachActorLeftAnkle", 0, 1, 0, 0.0, 100.0, false, false, 0, 100.0},                  // 13
    {-1, "ReachActorRightAnkle", 0, 1, 0, 0.0, 100.0, false, false, 0, 100.0},                 // 14
    {-1, "ReachActorLeftKnee", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                     // 15
    {-1, "ReachActorRightKnee", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                    // 16
    {-1, "ReachActorChest", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                        // 17
    {-1, "ReachActorHead", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                         // 18
    {-1, "ReachActorLeftWrist", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                    // 19
    {-1, "ReachActorRightWrist", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                   // 20
    {-1, "ReachActorLeftElbow", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                    // 21
    {-1, "ReachActorRightElbow", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                   // 22
    {-1, "ReachActorLeftFingerBase", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},               // 23
    {-1, "ReachActorRightFingerBase", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},              // 24
    {-1, "ReachActorLeftToesBase", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                 // 25
    {-1, "ReachActorRightToesBase", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                // 26
    {-1, "ReachActorLeftFingerBaseRotation", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},       // 27
    {-1, "ReachActorRightFingerBaseRotation", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},      // 28
    {-1, "ReachActorLeftToesBaseRotation", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},         // 29
    {-1, "ReachActorRightToesBaseRotation", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},        // 30
    {-1, "ReachActorLeftAnkleRotationRotation", 0, 1, 0, 0.0, 100.0, false, false, 0, 100.0},  // 31
    {-1, "ReachActorRightAnkleRotation", 0, 1, 0, 0.0, 100.0, false, false, 0, 100.0},         // 32
    {-1, "ReachActorHeadRotation", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                 // 33
    {-1, "ReachActorLeftWristRotation", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},            // 34
    {-1, "ReachActorRightWristRotation", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},           // 35
    {-1, "ReachActorChestRotation", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                // 36
    {-1, "ReachActorLowerChestRotation", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},           // 37
    {-1, "HipsTOffsetX", 0, 3, 0, -1000.0, 1000.0, false, false, 1, 0.0},                      // 38
    {-1, "HipsTOffsetY", 0, 3, 0, -1000.0, 1000.0, false, false, 1, 0.0},                      // 39
    {-1, "HipsTOffsetZ", 0, 3, 0, -1000.0, 1000.0, false, false, 1, 0.0},                      // 40
    {-1, "ChestTOffsetX", 0, 3, 0, -1000.0, 1000.0, false, false, 1, 0.0},                     // 41
    {-1, "ChestTOffsetY", 0, 3, 0, -1000.0, 1000.0, false, false, 1, 0.0},                     // 42
    {-1, "ChestTOffsetZ", 0, 3, 0, -1000.0, 1000.0, false, false, 1, 0.0},                     // 43
    {-1, "FloorContact", 1, 0, 0, 0.0, 0.0, false, false, 0, 0.0},                             // 44
    {44, "FootBottomToAnkle", 0, 3, 0, 0.0, 10000.0, false, true, 1, 7.5},                     // 45
    {44, "FootBackToAnkle", 0, 3, 0, 0.0, 10000.0, false, true, 1, 4.5},                       // 46
    {44, "FootMiddleToAnkle", 0, 3, 0, 0.0, 10000.0, false, true, 1, 13.0},                    // 47
    {44, "FootFrontToMiddle", 0, 3, 0, 0.0, 10000.0, false, true, 1, 7.0},                     // 48
    {44, "FootInToAnkle", 0, 3, 0, 0.0, 10000.0, false, true, 1, 5.0},                         // 49
    {44, "FootOutToAnkle", 0, 3, 0, 0.0, 10000.0, false, true, 1, 5.0},                        // 50
    {44, "ContactSize", 0, 1, 0, 10.0, 1000.0, false, true, 1, 100.0},                         // 51
    {-1, "AutomaticToes", 1, 0, 0, 0.0, 0.0, false, false, 0, 0.0},                            // 52
    {-1, "FloorPivot", 0, 5, 0, 0.0, 3.0, false, false, 0, 0.0},                               // 53
    {-1, "ParamFootContactStiffness", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},              // 54
    {-1, "HandFloorContact", 1, 0, 0, 0.0, 0.0, false, false, 0, 0.0},                         // 55
    {55, "HandBottomToWrist", 0, 3, 0, 0.0, 10000.0, false, true, 1, 7.5},                     // 56
    {55, "HandBackToWrist", 0, 3, 0, 0.0, 10000.0, false, true, 1, 4.5},                       // 57
    {55, "HandMiddleToWrist", 0, 3, 0, 0.0, 10000.0, false, true, 1, 13.0},                    // 58
    {55, "HandFrontToMiddle", 0, 3, 0, 0.0, 10000.0, false, true, 1, 7.0},                     // 59
    {55, "HandInToWrist", 0, 3, 0, 0.0, 10000.0, false, true, 1, 5.0},                         // 60
    {55, "HandOutToWrist", 0, 3, 0, 0.0, 10000.0, false, true, 1, 5.0},                        // 61
    {55, "HandContactSize", 0, 1, 0, 10.0, 1000.0, false, true, 1, 100.0},                     // 62
    {-1, "AutomaticFingers", 1, 0, 0, 0.0, 0.0, false, false, 0, 0.0},                         // 63
    {-1, "HandFloorPivot", 0, 5, 0, 0.0, 3.0, false, false, 0, 0.0},                           // 64
    {-1, "ParamHandContactStiffness", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},              // 65
    {-1, "RollExtractionMode", 0, 5, 0, 0.0, 2.0, false, false, 0, 0.0},                       // 66
    {-1, "LeftUpLegRoll", 1, 1, 0, 0.0, 100.0, false, false, 0, 60.0},                         // 67
    {-1, "LeftLegRoll", 1, 1, 0, 0.0, 100.0, false, false, 0, 60.0},                           // 68
    {-1, "RightUpLegRoll", 1, 1, 0, 0.0, 100.0, false, false, 0, 60.0},                        // 69
    {-1, "RightLegRoll", 1, 1, 0, 0.0, 100.0, false, false, 0, 60.0},                          // 70
    {-1, "LeftArmRoll", 1, 1, 0, 0.0, 100.0, false, false, 0, 60.0},                           // 71
    {-1, "LeftForeArmRoll", 1, 1, 0, 0.0, 100.0, false, false, 0, 60.0},                       // 72
    {-1, "RightArmRoll", 1, 1, 0, 0.0, 100.0, false, false, 0, 60.0},                          // 73
    {-1, "RightForeArmRoll", 1, 1, 0, 0.0, 100.0, false, false, 0, 60.0},                      // 74
    {-1, "Damping", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                                // 75
    {75, "Orientation", 2, 2, 0, 0.0, 0.25, false, false, 1, 0.0},                             // 76
    {75, "Displacement", 2, 1, 0, 0.0, 100.0, false, false, 1, 0.0},                           // 77
    {77, "DisplacementMemory", 3, 2, 0, 0.0, 0.25, false, false, 0, 0.0},                      // 78
    {77, "HipsDisplacementDamping", 3, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                // 79
    {77, "AnkleDisplacementDamping", 3, 1, 0, 0.0, 100.0, false, false, 0, 0.0},               // 80
    {77, "WristDisplacementDamping", 3, 1, 0, 0.0, 100.0, false, false, 0, 0.0},               // 81
    {-1, "Stabilization", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                          // 82
    {82, "AnkleStabilizationTime", 3, 2, 0, 0.0, 1.0, true, false, 0, 0.0},                    // 83
    {82, "AnkleStabilizationPerimeter", 3, 3, 0, 0.0, 15.0, false, false, 0, 0.0},             // 84
    {82, "AnkleStabilizationAngularPerimeter", 2, 4, 0, 0.0, 60.0, false, false, 1, 0.0},      // 85
    {82, "AnkleStabilizationFloorProximity", 2, 3, 0, 0.0, 10.0, false, false, 1, 0.0},        // 86
    {82, "AnkleStabilizationDamping", 2, 2, 0, 0.0, 10.0, false, false, 0, 0.0},               // 87
    {82, "AnkleStabilizationRecoveryTime", 2, 2, 0, 0.0, 1.0, false, false, 1, 0.0},           // 88
    {-1, "CtrlPullLeftToeBase", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                    // 89
    {-1, "CtrlPullLeftFoot", 0, 1, 0, 0.0, 100.0, false, false, 0, 100.0},                     // 90
    {-1, "CtrlPullLeftKnee", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                       // 91
    {-1, "CtrlPullRightToeBase", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                   // 92
    {-1, "CtrlPullRightFoot", 0, 1, 0, 0.0, 100.0, false, false, 0, 100.0},                    // 93
    {-1, "CtrlPullRightKnee", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                      // 94
    {-1, "CtrlPullLeftFingerBase", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                 // 95
    {-1, "CtrlPullLeftHand", 0, 1, 0, 0.0, 100.0, false, false, 0, 100.0},                     // 96
    {-1, "CtrlPullLeftElbow", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                      // 97
    {-1, "CtrlPullRightFingerBase", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                // 98
    {-1, "CtrlPullRightHand", 0, 1, 0, 0.0, 100.0, false, false, 0, 100.0},                    // 99
    {-1, "CtrlPullRightElbow", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                     // 100
    {-1, "CtrlChestPullLeftHand", 0, 1, 0, 0.0, 100.0, false, false, 0, 100.0},                // 101
    {-1, "CtrlChestPullRightHand", 0, 1, 0, 0.0, 100.0, false, false, 0, 100.0},               // 102
    {-1, "CtrlPullHead", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                           // 103
    {-1, "CtrlResistHipsPosition", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                 // 104
    {-1, "CtrlEnforceGravity", 0, 1, 0, 0.0, 100.0, false, false, 0, 60.0},                    // 105
    {-1, "CtrlResistHipsOrientation", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},              // 106
    {-1, "CtrlResistChestPosition", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                // 107
    {-1, "CtrlResistChestOrientation", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},             // 108
    {-1, "CtrlResistLeftCollar", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},                  // 109
    {-1, "CtrlResistRightCollar", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},                 // 110
    {-1, "CtrlResistLeftKnee", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},                    // 111
    {-1, "CtrlResistMaximumExtensionLeftKnee", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},    // 112
    {-1, "CtrlResistCompressionFactorLeftKnee", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},   // 113
    {-1, "CtrlResistRightKnee", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},                   // 114
    {-1, "CtrlResistMaximumExtensionRightKnee", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},   // 115
    {-1, "CtrlResistCompressionFactorRightKnee", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},  // 116
    {-1, "CtrlResistLeftElbow", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},                   // 117
    {-1, "CtrlResistMaximumExtensionLeftElbow", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},   // 118
    {-1, "CtrlResistCompressionFactorLeftElbow", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},  // 119
    {-1, "CtrlResistRightElbow", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},                  // 120
    {-1, "CtrlResistMaximumExtensionRightElbow", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0},  // 121
    {-1, "CtrlResistCompressionFactorRightElbow", 0, 1, 0, 0.0, 100.0, false, false, 0, 50.0}, // 122
    {-1, "ParamCtrlSpineStiffness", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                // 123
    {-1, "ParamCtrlNeckStiffness", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                 // 124
    {-1, "Mirror", 1, 0, 0, 0.0, 100.0, false, false, 0, 0.0},                                 // 125
    {-1, "GameMode", 1, 0, 0, 0.0, 100.0, false, false, 0, 0.0},                               // 126
    {-1, "ShoulderCorrection", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},                     // 127
    {-1, "LeftKneeKillPitch", 1, 0, 0, 0.0, 100.0, false, false, 0, 0.0},                      // 128
    {-1, "RightKneeKillPitch", 1, 0, 0, 0.0, 100.0, false, false, 0, 0.0},                     // 129
    {-1, "LeftElbowKillPitch", 1, 0, 0, 0.0, 100.0, false, false, 0, 0.0},                     // 130
    {-1, "RightElbowKillPitch", 1, 0, 0, 0.0, 100.0, false, false, 0, 0.0},                    // 131
    {-1, "HipsTranslationMode", 0, 5, 0, 0.0, 2.0, false, true, 0, 0.0},                       // 132
    {-1, "LeftShoulderFrontAngle", 0, 4, 0, 0.0, 180.0, false, true, 0, 150.0},                // 133
    {-1, "LeftShoulderBackAngle", 0, 4, 0, 0.0, 180.0, false, true, 0, 150.0},                 // 134
    {-1, "LeftShoulderUpAngle", 0, 4, 0, 0.0, 180.0, false, true, 0, 150.0},                   // 135
    {-1, "LeftShoulderDownAngle", 0, 4, 0, 0.0, 180.0, false, true, 0, 150.0},                 // 136
    {-1, "RightShoulderFrontAngle", 0, 4, 0, 0.0, 180.0, false, true, 0, 150.0},               // 137
    {-1, "RightShoulderBackAngle", 0, 4, 0, 0.0, 180.0, false, true, 0, 150.0},                // 138
    {-1, "RightShoulderUpAngle", 0, 4, 0, 0.0, 180.0, false, true, 0, 150.0},                  // 139
    {-1, "RightShoulderDownAngle", 0, 4, 0, 0.0, 180.0, false, true, 0, 150.0},                // 140
    {-1, "LeftHandThumbTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                       // 141
    {-1, "LeftHandIndexTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                       // 142
    {-1, "LeftHandMiddleTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                      // 143
    {-1, "LeftHandRingTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                        // 144
    {-1, "LeftHandPinkyTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                       // 145
    {-1, "LeftHandExtraFingerTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                 // 146
    {-1, "RightHandThumbTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                      // 147
    {-1, "RightHandIndexTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                      // 148
    {-1, "RightHandMiddleTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                     // 149
    {-1, "RightHandRingTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                       // 150
    {-1, "RightHandPinkyTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                      // 151
    {-1, "RightHandExtraFingerTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                // 152
    {-1, "LeftFootThumbTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                       // 153
    {-1, "LeftFootIndexTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                       // 154
    {-1, "LeftFootMiddleTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                      // 155
    {-1, "LeftFootRingTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                        // 156
    {-1, "LeftFootPinkyTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                       // 157
    {-1, "LeftFootExtraFingerTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                 // 158
    {-1, "RightFootThumbTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                      // 159
    {-1, "RightFootIndexTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                      // 160
    {-1, "RightFootMiddleTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                     // 161
    {-1, "RightFootRingTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                       // 162
    {-1, "RightFootPinkyTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                      // 163
    {-1, "RightFootExtraFingerTip", 0, 3, 0, 0.0, 1000.0, false, true, 0, 0.5},                // 164
    {-1, "FingerSolving", 1, 0, 0, 0.0, 0.0, false, false, 1, 0.0},                            // 165
    {-1, "HandContactType", 0, 5, 0, 0.0, 4.0, false, true, 0, 0.0},                           // 166
    {-1, "HandFingerContact", 1, 0, 0, 0.0, 0.0, false, false, 0, 0.0},                        // 167
    {-1, "HandFingerContactMode", 0, 5, 0, 0.0, 3.0, false, false, 0, 1.0},                    // 168
    {-1, "ParamHandFingerContactRollStiffness", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},    // 169
    {-1, "FootContactType", 0, 5, 0, 0.0, 4.0, false, true, 0, 0.0},                           // 170
    {-1, "FootFingerContact", 1, 0, 0, 0.0, 0.0, false, false, 0, 0.0},                        // 171
    {-1, "FootFingerContactMode", 0, 5, 0, 0.0, 3.0, false, false, 0, 1.0},                    // 172
    {-1, "ParamFootFingerContactRollStiffness", 0, 1, 0, 0.0, 100.0, false, false, 0, 0.0},    // 173
    {-1, "ContactBehaviour", 0, 5, 0, 0.0, 3.0, false, true, 0, 0.0},                          // 174
    {-1, "WriteReference", 1, 0, 0, 0.0, 0.0, false, false, 0, 0.0},                           // 175
    {-1, "SyncMode", 1, 0, 0, 0.0, 0.0, false, false, 1, 0.0},                                 // 176
};
// The array takes its length from its initializer, so a dropped or extra row fails here. Order is
// not checked, yet it matters: parents are stored as row positions (44, 55, 75, 77 and 82).
// Inserting a row before one of them means raising those parent numbers as well as the count; a
// new row at index 50 would move "HandFloorContact" from 55 to 56, and its seven children would
// have to follow.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kCharacterParameterCount, "one row per parameter");

// Pairs the count with a pointer to the rows; nothing is copied, so the table and the single
// getters read the same data.
constexpr YCharacterParameterTable kTable = {kCharacterParameterCount, kRows};

// Shared lookup behind the text getters. The list length is deduced from the array, so adding a
// text extends the accepted range by itself. Null, not an empty string, marks a value without
// text, and callers must test for it before printing.
template <size_t N>
const char* TextAt(const char* const (&texts)[N], int value)
{
    // The lower bound is tested first and N is cast to int, which keeps the comparison signed. For
    // a list of two, 0 and 1 give texts, while -1 and 2 give null.
    return value >= 0 && value < static_cast<int>(N) ? texts[value] : nullptr;
}

// The position in each of these lists is the value it names, so new texts belong at the end. Row
// 1, "Posture", has maximum 2.0, which equals the length of this list: the maximum of a kind 5 row
// is one past the last value with a text, not the last one itself.
constexpr const char* kPostureNames[] = {"Biped", "Quadruped"};
// Here "Auto" is 1, whereas in the two-state list below it is 0; the two numberings cannot be
// exchanged.
constexpr const char* kThreeStateModeNames[] = {"Off", "Auto", "User"};
// Has no "Off", so each shared word sits one lower than in the three-state list.
constexpr const char* kTwoStateModeNames[] = {"Auto", "User"};
// Row 66, "RollExtractionMode", defaults to 0.0, which is "Relative" here.
constexpr const char* kRollExtractionModeNames[] = {"Relative", "Absolute"};
// Three texts against the maximum of 3.0 in row 53, "FloorPivot"; its default 0.0 is "Auto".
constexpr const char* kFootFloorPivotNames[] = {"Auto", "Ankle", "Toes"};
// Parallel to the foot list: the same length and the same "Auto" at 0, with row 64,
// "HandFloorPivot", as its parameter.
constexpr const char* kHandFloorPivotNames[] = {"Auto", "Wrist", "Fingers"};
// Four texts for row 166, "HandContactType", whose maximum is 4.0.
constexpr const char* kHandContactTypeNames[] = {"Normal", "Wrist", "FingerBase", "Hoof"};
// Agrees with the hand list at 0 and 3 and differs at 1 and 2, so the text must be taken from the
// list of the right limb.
constexpr const char* kFootContactTypeNames[] = {"Normal", "Ankle", "ToeBase", "Hoof"};
// Serves hands and feet alike. Rows 168 and 172 default to 1.0, which is "Spread", not the first
// entry.
constexpr const char* kFingerContactModeNames[] = {"Sticky", "Spread", "Sticky & Spread"};
// Row 132, "HipsTranslationMode", defaults to 0.0, "World Rigid".
constexpr const char* kHipsTranslationModeNames[] = {"World Rigid", "Body Rigid"};
// Row 174, "ContactBehaviour", defaults to 0.0, "Never Sync".
constexpr const char* kContactBehaviourNames[] = {"Never Sync", "Sync On Key", "Always Sync"};

} // namespace

// Returns a reference to static constant data, so callers may keep it, and the row pointer inside
// it, for the whole run.
const YCharacterParameterTable& GetCharacterParameterTable() { return kTable; }

// Valid indexes run from 0 to one less than this count, that is 0 .. 176.
int GetCharacterParameterCount() { return kCharacterParameterCount; }

// The one range test in front of every subscript into kRows that takes a caller's index. It
// accepts 0 and 176 and refuses -1 and 177.
bool IsCharacterParameterIndex(int index) { return index >= 0 && index < kCharacterParameterCount; }

// The only accessor here that makes a bad index unmistakable, since it answers null; the numeric
// getters return values that real rows also hold. It is also the way to a row's invert flag and
// second flag, which have no getter of their own. The invert flag is set in a single row, 83,
// "AnkleStabilizationTime".
const YCharacterParameterInfo* GetCharacterParameterInfo(int index)
{
    return IsCharacterParameterIndex(index) ? &kRows[index] : nullptr;
}

// No row has an empty name, so "" can only mean a bad index. The pointer refers to static text and
// must not be freed.
const char* GetCharacterParameterName(int index) { return IsCharacterParameterIndex(index) ? kRows[index].name : ""; }

// The answer -1 means either a top-level parameter or a bad index; check the index first when the
// difference matters. Parents sit before their children in the table, so climbing ends: 78,
// "DisplacementMemory", leads to 77, then 75, then -1.
int GetCharacterParameterParent(int index) { return IsCharacterParameterIndex(index) ? kRows[index].parent : -1; }

// Rows hold modes 0 to 3, so a 0 may come from a real row such as 0, "PullIterationCount", as well
// as from a bad index.
int GetCharacterParameterMode(int index) { return IsCharacterParameterIndex(index) ? kRows[index].mode : 0; }

// Separate from the mode and not derivable from it: row 3 has mode 2 and default mode 1, while row
// 87 has mode 2 and default mode 0. Rows hold only 0 or 1 here.
int GetCharacterParameterDefaultMode(int index)
{
    return IsCharacterParameterIndex(index) ? kRows[index].defaultMode : 0;
}

// Reads the component word. Every row stores 0 in it, so at present the result is 0 for a valid
// and an invalid index alike.
int GetCharacterParameterAux(int index) { return IsCharacterParameterIndex(index) ? kRows[index].component : 0; }

// Rows hold kinds 0 to 5. Kind 5 marks the parameters whose value picks an entry from a short
// list, such as row 53, "FloorPivot". Kind 0 is also the answer for a bad index.
int GetCharacterParameterKind(int index) { return IsCharacterParameterIndex(index) ? kRows[index].kind : 0; }

// The default is a double for all kinds, so a list choice is stored as a whole number: row 168
// gives 1.0, meaning entry 1 of its text list. Each row's default lies within its own minimum and
// maximum, which an edited row should keep.
double GetCharacterParameterDefaultValue(int index)
{
    return IsCharacterParameterIndex(index) ? kRows[index].defaultValue : 0.0;
}

double GetCharacterParameterMin(int index) { return IsCharacterParameterIndex(index) ? kRows[index].minimum : 0.0; }

// The bounds are only reported; no function here clamps a value to them. Some kind 0 rows, such as
// 44, "FloorContact", have 0.0 for both bounds, so clamping their value to the range would force
// it to 0.
double GetCharacterParameterMax(int index) { return IsCharacterParameterIndex(index) ? kRows[index].maximum : 0.0; }

// The reverse of GetCharacterParameterName for valid indexes. Names must match exactly, case
// included: "ReachActorLeftAnkleRotationRotation" gives 31, while "ReachActorLeftAnkleRotation" is
// in no row and gives -1. Failure cannot be 0, because that is the index of "PullIterationCount".
int GetCharacterParameterIndex(const char* name)
{
    // Must come before the lookup: building a string_view from a null pointer is undefined.
    if (!name)
        return -1;
    // Built once, on the first lookup; the names are static, so the index
    // holds views of them. Character copies and readers look up every name.
    static const std::unordered_map<std::string_view, int> index = [] {
        // The language guarantees that a function-local static is initialized once even when
        // threads arrive together; afterwards the map is const and is only read, so lookups need
        // no lock.
        std::unordered_map<std::string_view, int> byName;
        // Makes room for all rows up front, so the map does not rehash while it is filled.
        byName.reserve(kCharacterParameterCount);
        // Ascending order together with emplace, which leaves an existing key alone, is what keeps
        // the lowest index if a name is repeated.
        for (int i = 0; i < kCharacterParameterCount; ++i)
            byName.emplace(kRows[i].name, i); // the first index of a name wins
        return byName;
    }();
    // The argument becomes a string_view, so its characters are compared, not its address, and no
    // string is allocated. The name has to be null-terminated, because its length is measured
    // here.
    auto found = index.find(name);
    return found == index.end() ? -1 : found->second;
}

// Like the getters below, takes a whole number, while parameter values are doubles, so callers
// convert first. To list the choices, count up from 0 until the answer is null.
const char* GetCharacterPostureName(int value) { return TextAt(kPostureNames, value); }
// Value 1 gives "Auto" here but "User" in the two-state getter, so the caller must know which
// numbering its value follows.
const char* GetCharacterThreeStateModeName(int value) { return TextAt(kThreeStateModeNames, value); }
// Value 2, "User" among three states, has no text here and gives null.
const char* GetCharacterTwoStateModeName(int value) { return TextAt(kTwoStateModeNames, value); }
// Values 0 and 1 have texts; 2, the row's maximum, gives null.
const char* GetCharacterRollExtractionModeName(int value) { return TextAt(kRollExtractionModeNames, value); }
// Value 2 is "Toes" here and "Fingers" in the hand version.
const char* GetCharacterFootFloorPivotName(int value) { return TextAt(kFootFloorPivotNames, value); }
const char* GetCharacterHandFloorPivotName(int value) { return TextAt(kHandFloorPivotNames, value); }
// Value 3, "Hoof", is the last one with a text; 4 gives null although row 166 has maximum 4.0.
const char* GetCharacterHandContactTypeName(int value) { return TextAt(kHandContactTypeNames, value); }
const char* GetCharacterFootContactTypeName(int value) { return TextAt(kFootContactTypeNames, value); }
// One getter for both the hand row 168 and the foot row 172; value 2 gives the combined "Sticky &
// Spread".
const char* GetCharacterFingerContactModeName(int value) { return TextAt(kFingerContactModeNames, value); }
const char* GetCharacterHipsTranslationModeName(int value) { return TextAt(kHipsTranslationModeNames, value); }
// Value 2, "Always Sync", is the last entry; the row's maximum of 3.0 gives null.
const char* GetCharacterContactBehaviourName(int value) { return TextAt(kContactBehaviourNames, value); }

/*
 * Publishes one character's settings as named properties and keeps them in step with the
 * character's parameters. A compile-time table, kRows, describes the typed members; the templates
 * AddMember, Store, RefreshMember and StoreMember take a row number and read type, setter and
 * parameter from that row. A change made through a property enters at Store, RefreshFromParameters
 * carries parameters into properties, and StoreToParameters carries them back. Beside the members
 * stand one object list per named link and five further lists, whose connections OnConnectRequest
 * turns into character links or control set updates. The owner's parameters must exist before
 * construction, since the constructor reads them.
 */
#include "character/YMoxCharacterProperties.h"

#include <utility>

#include "character/YCharacterLinkTable.h"
#include "character/YCharacterParameterTable.h"
#include "character/YCharacterParameters.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxControlSet.h"
#include "kernel/YString.h"
#include "kernel/YTruncate.h"
#include "object/YPropertyObjectList.h"
#include "scene/attributes/YMoxAttributeProperties.h"
#include "scene/node/YMoxNode.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxCharacterProperties, YMoxPropertyHandler)

namespace {

using namespace ycharacter;

// What a member's setter does after storing (see the header).
enum ESetter : uint8_t {
    // The value stays in the property and Store leaves the parameter alone. Where the row names a
    // parameter, StoreToParameters carries the value there: setting "ScaleCompensation" does not
    // by itself change parameter 3.
    eStoreOnly,
    eReadOnly, // no setter
    // For both mode setters the value goes to the parameter's mode, and the property takes the
    // mode the parameter then reports. A bool is sent as 0 or 1, and any mode other than 0 reads
    // back as true.
    eModeFromBool,
    eModeFromEnum,
    // The enumerator's number becomes the parameter's value, not its mode: enumerator 2 is written
    // as 2.0. Nothing is read back, so the property keeps the value it was given.
    eValueFromEnum,
    // The value is limited first, and the limited value goes to the parameter and the property
    // alike: 45 becomes 30 in both.
    eClampTo30,
    eClampTo1000,
};

// What RefreshFromParameters puts into a member: the parameter's value or
// mode value, written into the property directly or through its set
// operation; StoreToParameters writes the same source back.
enum ERefresh : uint8_t {
    eNoRefresh,
    // The two "Stored" ways write through StoreAttributeProperty, the call that Store itself ends
    // with, so they do not lead back into Store. The value has just come from the parameter and
    // needs no second trip there.
    eRefreshValueStored,
    // In the table, the rows refreshed this way are exactly the animatable rows that have a
    // parameter. A new animatable row should follow suit, so that its refresh goes through the
    // property's set operation like the others.
    eRefreshValueSet,
    eRefreshModeStored,
    eRefreshModeSet,
};

// One row holds all that the templates below need to know about a typed member. Its position
// counts too: it is the template argument, it gives the order in which the property is added, and
// among rows of the same kind it gives the slot in the member array.
struct PropertyRow {
    const char* name;
    // Selects the member's C++ type through KindType and, as a number, the array in mMembers. A
    // new kind therefore needs a KindType specialization and an array at the matching tuple
    // position.
    EPropertyKind kind;
    bool animatable;
    // Chosen at compile time. Only rows other than eReadOnly have a Store function made for them.
    ESetter setter;
    // Used in both directions: it tells RefreshMember where to read and StoreMember where to
    // write, so the two cannot disagree about a row's source.
    ERefresh refresh;
    // Two rows may share a number when one takes the value and the other the mode:
    // "ScaleCompensation" uses the value of parameter 3 and "ScaleCompensationMode" its mode. The
    // vector "HipsTOffset" starts at 38 and takes 38, 39 and 40, so "ChestTOffset" starts at 41.
    int16_t parameter;        // -1 for none; a Vector3D takes three from here
    const char* (*text)(int); // enumeration texts, null for other kinds
};

// The typed members in the order of the set's property list. The four
// compensation values are refreshed from their parameters' values like every
// other value with a Mode twin (rather than reading 0).
constexpr PropertyRow kRows[] = {
    {"Active", eBool, false, eStoreOnly, eNoRefresh, -1, nullptr},                                     // 1
    {"Lock", eBool, false, eStoreOnly, eNoRefresh, -1, nullptr},                                       // 2
    {"Weight", eDouble, true, eStoreOnly, eNoRefresh, -1, nullptr},                                    // 3
    {"PullIterationCount", eDouble, false, eClampTo30, eRefreshValueStored, 0, nullptr},               // 4
    {"Posture", eEnumPosture, false, eValueFromEnum, eRefreshValueStored, 1, GetCharacterPostureName}, // 5
    {"ForceActorSpace", eBool, false, eModeFromBool, eRefreshModeStored, 2, nullptr},                  // 6
    {"ScaleCompensation", eDouble, true, eStoreOnly, eRefreshValueSet, 3, nullptr},                    // 7
    {"ScaleCompensationMode", eEnumCompensationMode, false, eModeFromEnum, eRefreshModeStored, 3,
     GetCharacterThreeStateModeName},                                                    // 8
    {"HipsHeightCompensation", eDouble, true, eStoreOnly, eRefreshValueSet, 4, nullptr}, // 9
    {"HipsHeightCompensationMode", eEnumCompensationMode, false, eModeFromEnum, eRefreshModeStored, 4,
     GetCharacterThreeStateModeName},                                                     // 10
    {"AnkleHeightCompensation", eDouble, true, eStoreOnly, eRefreshValueSet, 5, nullptr}, // 11
    {"AnkleHeightCompensationMode", eEnumCompensationMode, false, eModeFromEnum, eRefreshModeStored, 5,
     GetCharacterThreeStateModeName},                                                        // 12
    {"AnkleProximityCompensation", eDouble, true, eStoreOnly, eRefreshValueSet, 6, nullptr}, // 13
    {"AnkleProximityCompensationMode", eEnumCompensationMode, false, eModeFromEnum, eRefreshModeStored, 6,
     GetCharacterThreeStateModeName},                                                               // 14
    {"MassCenterCompensation", eDouble, true, eReadOnly, eRefreshValueSet, 7, nullptr},             // 15
    {"ApplyLimits", eBool, false, eModeFromBool, eRefreshModeStored, 8, nullptr},                   // 16
    {"ChestReduction", eDouble, true, eReadOnly, eRefreshValueSet, 9, nullptr},                     // 17
    {"CollarReduction", eDouble, true, eReadOnly, eRefreshValueSet, 10, nullptr},                   // 18
    {"NeckReduction", eDouble, true, eReadOnly, eRefreshValueSet, 11, nullptr},                     // 19
    {"HeadReduction", eDouble, true, eReadOnly, eRefreshValueSet, 12, nullptr},                     // 20
    {"ReachActorLeftAnkle", eDouble, true, eReadOnly, eRefreshValueSet, 13, nullptr},               // 21
    {"ReachActorRightAnkle", eDouble, true, eReadOnly, eRefreshValueSet, 14, nullptr},              // 22
    {"ReachActorLeftKnee", eDouble, true, eReadOnly, eRefreshValueSet, 15, nullptr},                // 23
    {"ReachActorRightKnee", eDouble, true, eReadOnly, eRefreshValueSet, 16, nullptr},               // 24
    {"ReachActorChest", eDouble, true, eReadOnly, eRefreshValueSet, 17, nullptr},                   // 25
    {"ReachActorHead", eDouble, true, eReadOnly, eRefreshValueSet, 18, nullptr},                    // 26
    {"ReachActorLeftWrist", eDouble, true, eReadOnly, eRefreshValueSet, 19, nullptr},               // 27
    {"ReachActorRightWrist", eDouble, true, eReadOnly, eRefreshValueSet, 20, nullptr},              // 28
    {"ReachActorLeftElbow", eDouble, true, eReadOnly, eRefreshValueSet, 21, nullptr},               // 29
    {"ReachActorRightElbow", eDouble, true, eReadOnly, eRefreshValueSet, 22, nullptr},              // 30
    {"ReachActorLeftFingerBase", eDouble, true, eReadOnly, eRefreshValueSet, 23, nullptr},          // 31
    {"ReachActorRightFingerBase", eDouble, true, eReadOnly, eRefreshValueSet, 24, nullptr},         // 32
    {"ReachActorLeftToesBase", eDouble, true, eReadOnly, eRefreshValueSet, 25, nullptr},            // 33
    {"ReachActorRightToesBase", eDouble, true, eReadOnly, eRefreshValueSet, 26, nullptr},           // 34
    {"ReachActorLeftFingerBaseRotation", eDouble, true, eReadOnly, eRefreshValueSet, 27, nullptr},  // 35
    {"ReachActorRightFingerBaseRotation", eDouble, true, eReadOnly, eRefreshValueSet, 28, nullptr}, // 36
    {"ReachActorLeftToesBaseRotation", eDouble, true, eReadOnly, eRefreshValueSet, 29, nullptr},    // 37
    {"ReachActorRightToesBaseRotation", eDouble, true, eReadOnly, eRefreshValueSet, 30, nullptr},   // 38
    {"ReachActorLeftAnkleRotation", eDouble, true, eReadOnly, eRefreshValueSet, 31, nullptr},       // 39
    {"ReachActorRightAnkleRotation", eDouble, true, eReadOnly, eRefreshValueSet, 32, nullptr},      // 40
    {"ReachActorHeadRotation", eDouble, true, eReadOnly, eRefreshValueSet, 33, nullptr},            // 41
    {"ReachActorLeftWristRotation", eDouble, true, eReadOnly, eRefreshValueSet, 34, nullptr},       // 42
    {"ReachActorRightWristRotation", eDouble, true, eReadOnly, eRefreshValueSet, 35, nullptr},      // 43
    {"ReachActorChestRotation", eDouble, true, eReadOnly, eRefreshValueSet, 36, nullptr},           // 44
    {"ReachActorLowerChestRotation", eDouble, true, eReadOnly, eRefreshValueSet, 37, nullptr},      // 45
    {"HipsTOffset", eVector, true, eReadOnly, eRefreshValueSet, 38, nullptr},                       // 46
    {"ChestTOffset", eVector, true, eReadOnly, eRefreshValueSet, 41, nullptr},                      // 47
    {"LeftUpLegRoll", eDouble, true, eStoreOnly, eRefreshValueSet, 67, nullptr},                    // 48
    {"LeftUpLegRollMode", eBool, false, eModeFromBool, eRefreshModeStored, 67, nullptr},            // 49
    {"LeftLegRoll", eDouble, true, eStoreOnly, eRefreshValueSet, 68, nullptr},                      // 50
    {"LeftLegRollMode", eBool, false, eModeFromBool, eRefreshModeStored, 68, nullptr},              // 51
    {"RightUpLegRoll", eDouble, true, eStoreOnly, eRefreshValueSet, 69, nullptr},                   // 52
    {"RightUpLegRollMode", eBool, false, eModeFromBool, eRefreshModeStored, 69, nullptr},           // 53
    {"RightLegRoll", eDouble, true, eStoreOnly, eRefreshValueSet, 70, nullptr},                     // 54
    {"RightLegRollMode", eBool, false, eModeFromBool, eRefreshModeStored, 70, nullptr},             // 55
    {"LeftArmRoll", eDouble, true, eStoreOnly, eRefreshValueSet, 71, nullptr},                      // 56
    {"LeftArmRollMode", eBool, false, eModeFromBool, eRefreshModeStored, 71, nullptr},              // 57
    {"LeftForeArmRoll", eDouble, true, eStoreOnly, eRefreshValueSet, 72, nullptr},                  // 58
    {"LeftForeArmRollMode", eBool, false, eModeFromBool, eRefreshModeStored, 72, nullptr},          // 59
    {"RightArmRoll", eDouble, true, eStoreOnly, eRefreshValueSet, 73, nullptr},                     // 60
    {"RightArmRollMode", eBool, false, eModeFromBool, eRefreshModeStored, 73, nullptr},             // 61
    {"RightForeArmRoll", eDouble, true, eStoreOnly, eRefreshValueSet, 74, nullptr},                 // 62
    {"RightForeArmRollMode", eBool, false, eModeFromBool, eRefreshModeStored, 74, nullptr},         // 63
    {"RollExtractionMode", eEnumRollExtraction, false, eValueFromEnum, eRefreshValueStored, 66,
     GetCharacterRollExtractionModeName},                                                // 64
    {"FootFloorContact", eBool, false, eModeFromBool, eRefreshModeStored, 44, nullptr},  // 65
    {"FootAutomaticToes", eBool, false, eModeFromBool, eRefreshModeStored, 52, nullptr}, // 66
    {"FootFloorPivot", eEnumFloorPivot, false, eValueFromEnum, eRefreshValueStored, 53,
     GetCharacterFootFloorPivotName},                                                             // 67
    {"FootBottomToAnkle", eDouble, false, eClampTo1000, eRefreshValueStored, 45, nullptr},        // 68
    {"FootBackToAnkle", eDouble, false, eClampTo1000, eRefreshValueStored, 46, nullptr},          // 69
    {"FootMiddleToAnkle", eDouble, false, eClampTo1000, eRefreshValueStored, 47, nullptr},        // 70
    {"FootFrontToMiddle", eDouble, false, eClampTo1000, eRefreshValueStored, 48, nullptr},        // 71
    {"FootInToAnkle", eDouble, false, eClampTo1000, eRefreshValueStored, 49, nullptr},            // 72
    {"FootOutToAnkle", eDouble, false, eClampTo1000, eRefreshValueStored, 50, nullptr},           // 73
    {"FootContactSize", eDouble, false, eClampTo1000, eRefreshValueStored, 51, nullptr},          // 74
    {"FootContactStiffness", eDouble, true, eReadOnly, eRefreshValueSet, 54, nullptr},            // 75
    {"FootFingerContactRollStiffness", eDouble, true, eReadOnly, eRefreshValueSet, 173, nullptr}, // 76
    {"HandFloorContact", eBool, false, eModeFromBool, eRefreshModeStored, 55, nullptr},           // 77
    {"HandAutomaticFingers", eBool, false, eModeFromBool, eRefreshModeStored, 63, nullptr},       // 78
    {"HandFloorPivot", eEnumFloorPivot, false, eValueFromEnum, eRefreshValueStored, 64,
     GetCharacterHandFloorPivotName},                                                                    // 79
    {"HandBottomToWrist", eDouble, false, eClampTo1000, eRefreshValueStored, 56, nullptr},               // 80
    {"HandBackToWrist", eDouble, false, eClampTo1000, eRefreshValueStored, 57, nullptr},                 // 81
    {"HandMiddleToWrist", eDouble, false, eClampTo1000, eRefreshValueStored, 58, nullptr},               // 82
    {"HandFrontToMiddle", eDouble, false, eClampTo1000, eRefreshValueStored, 59, nullptr},               // 83
    {"HandInToWrist", eDouble, false, eClampTo1000, eRefreshValueStored, 60, nullptr},                   // 84
    {"HandOutToWrist", eDouble, false, eClampTo1000, eRefreshValueStored, 61, nullptr},                  // 85
    {"HandContactSize", eDouble, false, eClampTo1000, eRefreshValueStored, 62, nullptr},                 // 86
    {"HandContactStiffness", eDouble, true, eReadOnly, eRefreshValueSet, 65, nullptr},                   // 87
    {"HandFingerContactRollStiffness", eDouble, true, eReadOnly, eRefreshValueSet, 169, nullptr},        // 88
    {"CtrlPullLeftToeBase", eDouble, true, eReadOnly, eRefreshValueSet, 89, nullptr},                    // 89
    {"CtrlPullLeftFoot", eDouble, true, eReadOnly, eRefreshValueSet, 90, nullptr},                       // 90
    {"CtrlPullLeftKnee", eDouble, true, eReadOnly, eRefreshValueSet, 91, nullptr},                       // 91
    {"CtrlPullRightToeBase", eDouble, true, eReadOnly, eRefreshValueSet, 92, nullptr},                   // 92
    {"CtrlPullRightFoot", eDouble, true, eReadOnly, eRefreshValueSet, 93, nullptr},                      // 93
    {"CtrlPullRightKnee", eDouble, true, eReadOnly, eRefreshValueSet, 94, nullptr},                      // 94
    {"CtrlPullLeftFingerBase", eDouble, true, eReadOnly, eRefreshValueSet, 95, nullptr},                 // 95
    {"CtrlPullLeftHand", eDouble, true, eReadOnly, eRefreshValueSet, 96, nullptr},                       // 96
    {"CtrlPullLeftElbow", eDouble, true, eReadOnly, eRefreshValueSet, 97, nullptr},                      // 97
    {"CtrlPullRightFingerBase", eDouble, true, eReadOnly, eRefreshValueSet, 98, nullptr},                // 98
    {"CtrlPullRightHand", eDouble, true, eReadOnly, eRefreshValueSet, 99, nullptr},                      // 99
    {"CtrlPullRightElbow", eDouble, true, eReadOnly, eRefreshValueSet, 100, nullptr},                    // 100
    {"CtrlChestPullLeftHand", eDouble, true, eReadOnly, eRefreshValueSet, 101, nullptr},                 // 101
    {"CtrlChestPullRightHand", eDouble, true, eReadOnly, eRefreshValueSet, 102, nullptr},                // 102
    {"CtrlPullHead", eDouble, true, eReadOnly, eRefreshValueSet, 103, nullptr},                          // 103
    {"CtrlResistHipsPosition", eDouble, true, eReadOnly, eRefreshValueSet, 104, nullptr},                // 104
    {"CtrlEnforceGravity", eDouble, true, eReadOnly, eRefreshValueSet, 105, nullptr},                    // 105
    {"CtrlResistHipsOrientation", eDouble, true, eReadOnly, eRefreshValueSet, 106, nullptr},             // 106
    {"CtrlResistChestPosition", eDouble, true, eReadOnly, eRefreshValueSet, 107, nullptr},               // 107
    {"CtrlResistChestOrientation", eDouble, true, eReadOnly, eRefreshValueSet, 108, nullptr},            // 108
    {"CtrlResistLeftCollar", eDouble, true, eReadOnly, eRefreshValueSet, 109, nullptr},                  // 109
    {"CtrlResistRightCollar", eDouble, true, eReadOnly, eRefreshValueSet, 110, nullptr},                 // 110
    {"CtrlResistLeftKnee", eDouble, true, eReadOnly, eRefreshValueSet, 111, nullptr},                    // 111
    {"CtrlResistMaximumExtensionLeftKnee", eDouble, true, eReadOnly, eRefreshValueSet, 112, nullptr},    // 112
    {"CtrlResistCompressionFactorLeftKnee", eDouble, true, eReadOnly, eRefreshValueSet, 113, nullptr},   // 113
    {"CtrlResistRightKnee", eDouble, true, eReadOnly, eRefreshValueSet, 114, nullptr},                   // 114
    {"CtrlResistMaximumExtensionRightKnee", eDouble, true, eReadOnly, eRefreshValueSet, 115, nullptr},   // 115
    {"CtrlResistCompressionFactorRightKnee", eDouble, true, eReadOnly, eRefreshValueSet, 116, nullptr},  // 116
    {"CtrlResistLeftElbow", eDouble, true, eReadOnly, eRefreshValueSet, 117, nullptr},                   // 117
    {"CtrlResistMaximumExtensionLeftElbow", eDouble, true, eReadOnly, eRefreshValueSet, 118, nullptr},   // 118
    {"CtrlResistCompressionFactorLeftElbow", eDouble, true, eReadOnly, eRefreshValueSet, 119, nullptr},  // 119
    {"CtrlResistRightElbow", eDouble, true, eReadOnly, eRefreshValueSet, 120, nullptr},                  // 120
    {"CtrlResistMaximumExtensionRightElbow", eDouble, true, eReadOnly, eRefreshValueSet, 121, nullptr},  // 121
    {"CtrlResistCompressionFactorRightElbow", eDouble, true, eReadOnly, eRefreshValueSet, 122, nullptr}, // 122
    {"CtrlSpineStiffness", eDouble, true, eReadOnly, eRefreshValueSet, 123, nullptr},                    // 123
    {"CtrlNeckStiffness", eDouble, true, eReadOnly, eRefreshValueSet, 124, nullptr},                     // 124
    {"MirrorMode", eBool, false, eModeFromBool, eRefreshModeStored, 125, nullptr},                       // 125
    {"ShoulderCorrection", eDouble, true, eReadOnly, eRefreshValueSet, 127, nullptr},                    // 126
    {"LeftKneeKillPitch", eBool, false, eModeFromBool, eRefreshModeStored, 128, nullptr},                // 127
    {"RightKneeKillPitch", eBool, false, eModeFromBool, eRefreshModeStored, 129, nullptr},               // 128
    {"LeftElbowKillPitch", eBool, false, eModeFromBool, eRefreshModeStored, 130, nullptr},               // 129
    {"RightElbowKillPitch", eBool, false, eModeFromBool, eRefreshModeStored, 131, nullptr},              // 130
    {"HipsTranslationMode", eEnumHipsTranslation, false, eValueFromEnum, eRefreshValueStored, 132,
     GetCharacterHipsTranslationModeName},                                             // 131
    {"WriteReference", eBool, false, eModeFromBool, eRefreshModeStored, 175, nullptr}, // 132
    {"SyncMode", eBool, false, eModeFromBool, eRefreshModeStored, 176, nullptr},       // 133
    {"Damping", eDouble, true, eReadOnly, eRefreshValueSet, 75, nullptr},              // 134
    {"OrientationDamping", eDouble, true, eStoreOnly, eRefreshValueSet, 76, nullptr},  // 135
    {"OrientationDampingMode", eEnumCompensationMode, false, eModeFromEnum, eRefreshModeSet, 76,
     GetCharacterThreeStateModeName},                                                  // 136
    {"DisplacementDamping", eDouble, true, eStoreOnly, eRefreshValueSet, 77, nullptr}, // 137
    {"DisplacementDampingMode", eEnumCompensationMode, false, eModeFromEnum, eRefreshModeSet, 77,
     GetCharacterThreeStateModeName},                                                 // 138
    {"DisplacementMemory", eDouble, true, eStoreOnly, eRefreshValueSet, 78, nullptr}, // 139
    {"DisplacementMemoryMode", eEnumAutomaticMode, false, eModeFromEnum, eRefreshModeSet, 78,
     GetCharacterTwoStateModeName},                                                        // 140
    {"HipsDisplacementDamping", eDouble, true, eStoreOnly, eRefreshValueSet, 79, nullptr}, // 141
    {"HipsDisplacementDampingMode", eEnumAutomaticMode, false, eModeFromEnum, eRefreshModeSet, 79,
     GetCharacterTwoStateModeName},                                                         // 142
    {"AnkleDisplacementDamping", eDouble, true, eStoreOnly, eRefreshValueSet, 80, nullptr}, // 143
    {"AnkleDisplacementDampingMode", eEnumAutomaticMode, false, eModeFromEnum, eRefreshModeSet, 80,
     GetCharacterTwoStateModeName},                                                         // 144
    {"WristDisplacementDamping", eDouble, true, eStoreOnly, eRefreshValueSet, 81, nullptr}, // 145
    {"WristDisplacementDampingMode", eEnumAutomaticMode, false, eModeFromEnum, eRefreshModeSet, 81,
     GetCharacterTwoStateModeName},                                                       // 146
    {"Stabilization", eDouble, true, eReadOnly, eRefreshValueSet, 82, nullptr},           // 147
    {"AnkleStabilizationTime", eDouble, true, eStoreOnly, eRefreshValueSet, 83, nullptr}, // 148
    {"AnkleStabilizationTimeMode", eEnumAutomaticMode, false, eModeFromEnum, eRefreshModeSet, 83,
     GetCharacterTwoStateModeName},                                                            // 149
    {"AnkleStabilizationPerimeter", eDouble, true, eStoreOnly, eRefreshValueSet, 84, nullptr}, // 150
    {"AnkleStabilizationPerimeterMode", eEnumAutomaticMode, false, eModeFromEnum, eRefreshModeSet, 84,
     GetCharacterTwoStateModeName},                                                                   // 151
    {"AnkleStabilizationAngularPerimeter", eDouble, true, eStoreOnly, eRefreshValueSet, 85, nullptr}, // 152
    {"AnkleStabilizationAngularPerimeterMode", eEnumCompensationMode, false, eModeFromEnum, eRefreshModeSet, 85,
     GetCharacterThreeStateModeName},                                                               // 153
    {"AnkleStabilizationFloorProximity", eDouble, true, eStoreOnly, eRefreshValueSet, 86, nullptr}, // 154
    {"AnkleStabilizationFloorProximityMode", eEnumCompensationMode, false, eModeFromEnum, eRefreshModeSet, 86,
     GetCharacterThreeStateModeName},                                                        // 155
    {"AnkleStabilizationDamping", eDouble, true, eStoreOnly, eRefreshValueSet, 87, nullptr}, // 156
    {"AnkleStabilizationDampingMode", eEnumCompensationMode, false, eModeFromEnum, eRefreshModeSet, 87,
     GetCharacterThreeStateModeName},                                                             // 157
    {"AnkleStabilizationRecoveryTime", eDouble, true, eStoreOnly, eRefreshValueSet, 88, nullptr}, // 158
    {"AnkleStabilizationRecoveryTimeMode", eEnumCompensationMode, false, eModeFromEnum, eRefreshModeSet, 88,
     GetCharacterThreeStateModeName},                                                             // 159
    {"LeftHandThumbTip", eDouble, false, eClampTo1000, eRefreshValueStored, 141, nullptr},        // 160
    {"LeftHandIndexTip", eDouble, false, eClampTo1000, eRefreshValueStored, 142, nullptr},        // 161
    {"LeftHandMiddleTip", eDouble, false, eClampTo1000, eRefreshValueStored, 143, nullptr},       // 162
    {"LeftHandRingTip", eDouble, false, eClampTo1000, eRefreshValueStored, 144, nullptr},         // 163
    {"LeftHandPinkyTip", eDouble, false, eClampTo1000, eRefreshValueStored, 145, nullptr},        // 164
    {"LeftHandExtraFingerTip", eDouble, false, eClampTo1000, eRefreshValueStored, 146, nullptr},  // 165
    {"RightHandThumbTip", eDouble, false, eClampTo1000, eRefreshValueStored, 147, nullptr},       // 166
    {"RightHandIndexTip", eDouble, false, eClampTo1000, eRefreshValueStored, 148, nullptr},       // 167
    {"RightHandMiddleTip", eDouble, false, eClampTo1000, eRefreshValueStored, 149, nullptr},      // 168
    {"RightHandRingTip", eDouble, false, eClampTo1000, eRefreshValueStored, 150, nullptr},        // 169
    {"RightHandPinkyTip", eDouble, false, eClampTo1000, eRefreshValueStored, 151, nullptr},       // 170
    {"RightHandExtraFingerTip", eDouble, false, eClampTo1000, eRefreshValueStored, 152, nullptr}, // 171
    {"LeftFootThumbTip", eDouble, false, eClampTo1000, eRefreshValueStored, 153, nullptr},        // 172
    {"LeftFootIndexTip", eDouble, false, eClampTo1000, eRefreshValueStored, 154, nullptr},        // 173
    {"LeftFootMiddleTip", eDouble, false, eClampTo1000, eRefreshValueStored, 155, nullptr},       // 174
    {"LeftFootRingTip", eDouble, false, eClampTo1000, eRefreshValueStored, 156, nullptr},         // 175
    {"LeftFootPinkyTip", eDouble, false, eClampTo1000, eRefreshValueStored, 157, nullptr},        // 176
    {"LeftFootExtraFingerTip", eDouble, false, eClampTo1000, eRefreshValueStored, 158, nullptr},  // 177
    {"RightFootThumbTip", eDouble, false, eClampTo1000, eRefreshValueStored, 159, nullptr},       // 178
    {"RightFootIndexTip", eDouble, false, eClampTo1000, eRefreshValueStored, 160, nullptr},       // 179
    {"RightFootMiddleTip", eDouble, false, eClampTo1000, eRefreshValueStored, 161, nullptr},      // 180
    {"RightFootRingTip", eDouble, false, eClampTo1000, eRefreshValueStored, 162, nullptr},        // 181
    {"RightFootPinkyTip", eDouble, false, eClampTo1000, eRefreshValueStored, 163, nullptr},       // 182
    {"RightFootExtraFingerTip", eDouble, false, eClampTo1000, eRefreshValueStored, 164, nullptr}, // 183
    {"FingerSolving", eBool, false, eModeFromBool, eRefreshModeStored, 165, nullptr},             // 184
    {"FootFingerContact", eBool, false, eModeFromBool, eRefreshModeStored, 171, nullptr},         // 185
    {"FootContactType", eEnumContactType, false, eValueFromEnum, eRefreshValueStored, 170,
     GetCharacterFootContactTypeName}, // 186
    {"FootFingerContactMode", eEnumFingerContactMode, false, eValueFromEnum, eRefreshValueStored, 172,
     GetCharacterFingerContactModeName},                                                  // 187
    {"HandFingerContact", eBool, false, eModeFromBool, eRefreshModeStored, 167, nullptr}, // 188
    {"HandContactType", eEnumContactType, false, eValueFromEnum, eRefreshValueStored, 166,
     GetCharacterHandContactTypeName}, // 189
    {"HandFingerContactMode", eEnumFingerContactMode, false, eValueFromEnum, eRefreshValueStored, 168,
     GetCharacterFingerContactModeName}, // 190
    {"ContactBehaviour", eEnumContactBehaviour, false, eValueFromEnum, eRefreshValueStored, 174,
     GetCharacterContactBehaviourName}, // 191
};
// The templates are run over the row numbers 0 to kTypedPropertyCount - 1. With a larger count
// they would read past the table, and with a smaller one the last rows would get no property.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kTypedPropertyCount, "one row per typed member");

// Compares two texts in a constant expression, where strcmp cannot be used portably. The walk
// stops at the first difference or at the end of a, and the last comparison also catches unequal
// lengths: "Sync" against "SyncMode" ends with the terminator against 'M' and answers false.
constexpr bool SameText(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// "SyncMode" alone carries property flag 1 (no operation reads it).
constexpr uint32_t kSyncModeFlag = 0x1;
// Counted from 0, while the numbers beside the rows count from 1: row 133 there is 132 here.
constexpr int kSyncModeRow = 132;
// A row put in or taken out above "SyncMode" moves it; the build then stops here instead of giving
// the flag to a neighbour.
static_assert(SameText(kRows[kSyncModeRow].name, "SyncMode"), "the row of SyncMode");
// Both limits of each pair are allowed values. The second pair starts above zero, so a size of 0
// given to an eClampTo1000 row becomes 0.01, and 2500 becomes 1000.
constexpr double kClampMinimum30 = 0.0;
constexpr double kClampMaximum30 = 30.0;
constexpr double kClampMinimum1000 = 0.01;
constexpr double kClampMaximum1000 = 1000.0;

// The five object lists: name, plug direction bits, typed-child bit.
struct ListRow {
    // Given to CreatePropertyObjectList unchanged, as the new list's name.
    const char* name;
    // Says which side of a connection the list takes part in. "DestinationObject" is the one list
    // here that accepts destinations; the other four accept sources.
    uint32_t direction;
    uint32_t typedChild;
};
// A row's position is its index in mLists and the number GetListProperty expects. OnConnectRequest
// finds the control set's list there by eControlSet, so this order and that enumeration have to
// change together.
constexpr ListRow kListRows[kListPropertyCount] = {
    {"SourceObject", YPlug::kAcceptsSources, YPlug::kTypedChild},
    {"DestinationObject", YPlug::kAcceptsDestinations, YPlug::kTypedChild},
    {"Actor", YPlug::kAcceptsSources, 0},
    {"Character", YPlug::kAcceptsSources, 0},
    {"ControlSet", YPlug::kAcceptsSources, 0},
};

// Maps a row's kind to the type its property holds. The general template is declared but not
// defined, so a row whose kind has no specialization below fails to compile.
template <int Kind>
struct KindType;
template <>
struct KindType<eBool> {
    using Type = bool;
};
template <>
struct KindType<eDouble> {
    using Type = double;
};
template <>
struct KindType<eVector> {
    using Type = YPropertyKind::Vector3D;
};
// Each enumeration kind has an enumeration type of its own, although the parameters hold plain
// numbers. The casts in Store, RefreshMember and StoreMember form the border between the two.
template <>
struct KindType<eEnumPosture> {
    using Type = ECharacterPosture;
};
template <>
struct KindType<eEnumCompensationMode> {
    using Type = ECharacterCompensationMode;
};
template <>
struct KindType<eEnumAutomaticMode> {
    using Type = ECharacterAutomaticMode;
};
template <>
struct KindType<eEnumRollExtraction> {
    using Type = ECharacterRollExtraction;
};
template <>
struct KindType<eEnumFloorPivot> {
    using Type = ECharacterFloorPivot;
};
template <>
struct KindType<eEnumContactType> {
    using Type = ECharacterContactType;
};
template <>
struct KindType<eEnumFingerContactMode> {
    using Type = ECharacterFingerContactMode;
};
template <>
struct KindType<eEnumContactBehaviour> {
    using Type = ECharacterContactBehaviour;
};
template <>
struct KindType<eEnumHipsTranslation> {
    using Type = ECharacterHipsTranslation;
};

// The type the property is declared with, as against RowValue below, the type a caller passes and
// reads. Store and RefreshMember work with the latter.
template <int Row>
using RowType = typename KindType<kRows[Row].kind>::Type;
template <int Row>
using RowValue = typename YPropertyTraits<RowType<Row>>::Value;

// Position of a row among the rows of its kind: its index in the kind's
// member array.
constexpr int SlotOf(int row)
{
    // Counts the earlier rows of the same kind. For row 3, "PullIterationCount", the one earlier
    // double is "Weight", so the slot is 1; row 4, "Posture", is the first of its kind and gets
    // slot 0. Moving a row within its kind thus moves its member to another slot as well.
    int slot = 0;
    for (int i = 0; i < row; ++i)
        slot += kRows[i].kind == kRows[row].kind ? 1 : 0;
    return slot;
}

// Gives the length the kind's member array must have; ArraysFitRows compares it with the declared
// one.
constexpr int CountOf(EPropertyKind kind)
{
    int count = 0;
    for (const PropertyRow& row : kRows)
        count += row.kind == kind ? 1 : 0;
    return count;
}

// Checks the member tuple against the table: the array at tuple position K must be as long as the
// number of rows of kind K. A kind's number is therefore also its tuple position. If an array were
// shorter, Member would index past its end; if it were longer, a property would stay without name
// and owner.
template <class Tuple, size_t... Kinds>
constexpr bool ArraysFitRows(std::index_sequence<Kinds...>)
{
    return ((std::tuple_size<std::tuple_element_t<Kinds, Tuple>>::value ==
             static_cast<size_t>(CountOf(EPropertyKind(Kinds)))) &&
            ...);
}

// Limits a value; NaN takes the lower limit.
double Clamp(double value, double minimum, double maximum)
{
    // Written as a negation because a comparison with NaN is false: value < minimum would let NaN
    // through both tests and on into the parameter.
    if (!(value >= minimum))
        return minimum;
    return value > maximum ? maximum : value;
}

using Rows = std::make_integer_sequence<int, kTypedPropertyCount>;

} // namespace

// --- members -----------------------------------------------------------------------------

template <int Row>
auto& YMoxCharacterProperties::Member()
{
    // The kind picks the array and SlotOf the element. Row 5, "ForceActorSpace", is a bool with
    // two bools before it, "Active" and "Lock", so it is element 2 of the bool array.
    return std::get<static_cast<size_t>(kRows[Row].kind)>(mMembers)[SlotOf(Row)];
}

// The setter that AddMember binds to each member that is not read-only. It deals with the
// parameter first and the property last, because for some rows the value to store is known only
// after the parameter has taken it or the limits have been applied.
template <int Row, class V>
void YMoxCharacterProperties::Store(const V& value)
{
    constexpr PropertyRow row = kRows[Row];
    V stored = value;
    // Fetched from the owner on each call and used without a null test, so the owner must have its
    // parameters for as long as properties can be set.
    YCharacterParameters& parameters = *Parameters();
    if constexpr (row.setter == eModeFromBool || row.setter == eModeFromEnum) {
        // The property shows the mode value the parameter kept: one it
        // refuses is not stored.
        parameters.SetParameterMode(row.parameter, static_cast<int>(value));
        // The parameter has the last word. If it holds mode 1 and refuses the new mode, 1 is read
        // back here and the property shows 1, not the value the caller passed.
        const int mode = parameters.GetParameterMode(row.parameter);
        if constexpr (row.setter == eModeFromBool)
            stored = mode != 0;
        else
            stored = static_cast<V>(mode);
    } else if constexpr (row.setter == eValueFromEnum) {
        // The value passes through int because the enumeration types are carried to the parameters
        // as whole numbers.
        parameters.SetParameterValue(row.parameter, static_cast<double>(static_cast<int>(value)), 0);
    } else if constexpr (row.setter == eClampTo30 || row.setter == eClampTo1000) {
        // The rows with these setters are all doubles, so Clamp takes the value as it is. With
        // "PullIterationCount", -5 gives 0 and 45 gives 30.
        stored = row.setter == eClampTo30 ? Clamp(value, kClampMinimum30, kClampMaximum30)
                                          : Clamp(value, kClampMinimum1000, kClampMaximum1000);
        // The limited value is sent, not the caller's, so that a later refresh finds in the
        // parameter what the property shows.
        parameters.SetParameterValue(row.parameter, stored, 0);
    }
    // The plain store is used here since this function is itself the setter: a call of the
    // property's Set would come back to it.
    StoreAttributeProperty(Member<Row>(), stored);
}

template <int Row>
const char* YMoxCharacterProperties::Label(int index) const
{
    // Made for enumeration rows only, which all have texts.
    return kRows[Row].text(index);
}

// Turns one row into a live property: the member is bound to its name and setter and added to this
// set, and then gets the label function and flags the row asks for. It must run before the member
// is first set or refreshed.
template <int Row>
void YMoxCharacterProperties::AddMember()
{
    using Set = YMoxCharacterProperties;
    constexpr PropertyRow row = kRows[Row];
    auto& property = Member<Row>();
    // The choice falls at compile time, since the setter is a template argument of Bind. The
    // setter's parameter type has to be the property's value type, hence RowValue and not RowType.
    if constexpr (row.setter == eReadOnly)
        property.template Bind<nullptr, nullptr>(row.name, this);
    else
        property.template Bind<nullptr, &Set::Store<Row, RowValue<Row>>>(row.name, this);
    (void)AddProperty(&property);
    // Relies on the order of the kinds: the enumerations must stand from eEnumPosture on, with
    // bool, double and vector before it. A plain kind placed behind it would be given a label
    // function whose text pointer is null.
    if constexpr (row.kind >= eEnumPosture)
        property.SetLabelFunction(MakePropertyLabelFunction<&Set::Label<Row>>());
    // Read-only and animatable do not exclude each other: "ChestReduction" gets both marks, and so
    // do the other read-only rows of the table.
    if (row.setter == eReadOnly)
        property.SetReadOnly(true);
    if (row.animatable)
        property.ModifyDefinitionFlag(YPropertyDef::kAnimatable, true);
    // Met by a single row, whose place the assertion beside kSyncModeRow guards.
    if (Row == kSyncModeRow)
        property.ModifyFlag(kSyncModeFlag, true);
}

// The fold over the comma operator runs from left to right, so the properties are added in table
// order.
template <int... R>
void YMoxCharacterProperties::AddMembers(std::integer_sequence<int, R...>)
{
    (AddMember<R>(), ...);
}

// --- parameters ----------------------------------------------------------------------------

YCharacterParameters* YMoxCharacterProperties::Parameters() const { return mOwner->GetParameters(); }

// Carries one parameter into its property. Which part of the parameter is read, and how it is
// converted, follows from the row's refresh and kind, settled at compile time.
template <int Row>
void YMoxCharacterProperties::RefreshMember()
{
    constexpr PropertyRow row = kRows[Row];
    // The first three rows, "Active", "Lock" and "Weight", stop here: their parameter is -1, which
    // must not be used as an index.
    if constexpr (row.refresh != eNoRefresh) {
        using V = RowValue<Row>;
        const YCharacterParameters& parameters = *Parameters();
        const int i = row.parameter;
        V value{};
        if constexpr (row.refresh == eRefreshModeStored || row.refresh == eRefreshModeSet) {
            // Modes are plain ints. A two-way row shows any mode but 0 as true, while an
            // enumeration row takes the number as its enumerator.
            const int mode = parameters.GetParameterMode(i);
            if constexpr (row.kind == eBool)
                value = mode != 0;
            else
                value = static_cast<V>(mode);
        } else if constexpr (row.kind == eVector) {
            // Three neighbouring parameters make one vector: "ChestTOffset" reads 41, 42 and 43.
            // The fourth component is no parameter and is filled with 1.0.
            value = V(parameters.GetParameterValue(i, 0), parameters.GetParameterValue(i + 1, 0),
                      parameters.GetParameterValue(i + 2, 0), 1.0);
        } else if constexpr (row.kind == eDouble) {
            value = parameters.GetParameterValue(i, 0);
        } else if constexpr (row.kind == eBool) {
            value = parameters.GetParameterValue(i, 0) != 0.0;
        } else {
            // An enumeration is kept in the parameter as a double, so it is brought to an int
            // before it becomes an enumerator.
            value = static_cast<V>(TruncateToInt(parameters.GetParameterValue(i, 0)));
        }
        // Both branches give the property the same value and differ in the route. Where Set leads
        // on to Store for a mode row, the mode just read is written to the parameter it came from.
        if constexpr (row.refresh == eRefreshValueStored || row.refresh == eRefreshModeStored)
            StoreAttributeProperty(Member<Row>(), value);
        else
            (void)Member<Row>().Set(value);
    }
}

// Runs in table order, so a value row is refreshed before the Mode row that shares its parameter.
template <int... R>
void YMoxCharacterProperties::RefreshMembers(std::integer_sequence<int, R...>)
{
    (RefreshMember<R>(), ...);
}

// The properties hold values of their own, so a change made directly in the parameters does not
// show in them until they are refreshed. Calling this replaces what the properties held, including
// store-only values that were not yet written back.
void YMoxCharacterProperties::RefreshFromParameters() { RefreshMembers(Rows()); }

// The way back of RefreshMember, for the same rows and the same part of the parameter. It also
// takes the read-only and store-only rows, whose values do not reach the parameters through Store.
template <int Row>
void YMoxCharacterProperties::StoreMember()
{
    constexpr PropertyRow row = kRows[Row];
    if constexpr (row.refresh != eNoRefresh) {
        YCharacterParameters& parameters = *Parameters();
        const int i = row.parameter;
        // Reads what the property itself holds. For a store-only row this can differ from the
        // parameter, which is what makes the write necessary.
        const auto& value = Member<Row>().GetStored();
        if constexpr (row.refresh == eRefreshModeStored || row.refresh == eRefreshModeSet) {
            // Here the property is the source: the mode is written and, unlike in Store, not read
            // back into the property.
            parameters.SetParameterMode(i, static_cast<int>(value));
        } else if constexpr (row.kind == eVector) {
            // Writes components 0 to 2 to neighbouring parameters, "HipsTOffset" to 38, 39 and 40.
            // The fourth component has no parameter and is left out.
            for (int axis = 0; axis < 3; ++axis)
                parameters.SetParameterValue(i + axis, value[axis], 0);
        } else if constexpr (row.kind == eDouble) {
            parameters.SetParameterValue(i, value, 0);
        } else {
            // An enumeration goes by way of int, as in Store: enumerator 1 is written as 1.0.
            parameters.SetParameterValue(i, static_cast<double>(static_cast<int>(value)), 0);
        }
    }
}

// Like the refresh, goes through the rows in table order and skips none; rows without a parameter
// do nothing in StoreMember.
template <int... R>
void YMoxCharacterProperties::StoreMembers(std::integer_sequence<int, R...>)
{
    (StoreMember<R>(), ...);
}

// Overwrites the parameters with what the properties hold. A caller that has changed parameters
// directly has to refresh first, or those changes are lost.
void YMoxCharacterProperties::StoreToParameters() { StoreMembers(Rows()); }

// --- construction --------------------------------------------------------------------------

YMoxCharacterProperties::YMoxCharacterProperties(YMoxCharacter* owner) : mOwner(owner)
{
    // Stands inside the class because it needs the type of mMembers. Together with the row count
    // it ties the header's arrays to the table before any member is indexed.
    static_assert(ArraysFitRows<decltype(mMembers)>(std::make_index_sequence<std::tuple_size_v<decltype(mMembers)>>()),
                  "one member per row of each kind");
    // Comes first, because the sets and the refresh below work on members that must already have
    // their names and setters.
    AddMembers(Rows());
    (void)Member<0>().Set(true);  // "Active"
    (void)Member<1>().Set(false); // "Lock"
    (void)Member<2>().Set(100.0); // "Weight"
    // Gives the remaining members their first values from the owner's parameters. The three set
    // just above have no parameter, so this leaves them as they are.
    RefreshFromParameters();
    // The links come ahead of the five lists, and both come after the typed members.
    AddLinkProperties();
    AddListProperties();
}

YMoxCharacterProperties::~YMoxCharacterProperties() = default;

void YMoxCharacterProperties::AddLinkProperties()
{
    YString linkName;
    for (int id = 0; id < kLinkCount; ++id) {
        // Cleared before anything can fail, so an id that ends up without a list answers null and
        // not a pointer from earlier.
        mOwner->SetLinkProperty(id, nullptr);
        // An id without a name gets no property; its link can then not be changed by a connection,
        // since LinkSourceChanged finds no list for it.
        if (!GetCharacterLinkNameById(id, linkName))
            continue;
        // A link named "Hips", for example, gets the list "HipsLink".
        linkName += "Link";
        YPropertyObjectList* list = CreatePropertyObjectList(this, linkName.GetBuffer(), 0, kNoClassId, 1,
                                                             YPlug::kAcceptsSources | YPlug::kAcceptsDestinations, 0);
        if (!list)
            continue;
        // The id goes onto the list and, in the next statement, the list goes to the character
        // under the same id. LinkSourceChanged needs both: it reads the id from the plug and then
        // asks the character whether that id really has this plug.
        list->SetUserWord(id);
        mOwner->SetLinkProperty(id, list);
    }
}

void YMoxCharacterProperties::AddListProperties()
{
    for (int i = 0; i < kListPropertyCount; ++i) {
        const ListRow& row = kListRows[i];
        // Stored at the row's own index, and without a test: a list that could not be made leaves
        // its slot holding null.
        mLists[i].Set(CreatePropertyObjectList(this, row.name, row.typedChild, kNoClassId, 1, row.direction, 0));
    }
}

YPropertyObjectList* YMoxCharacterProperties::GetListProperty(int which) const
{
    // Out-of-range numbers, negative ones included, answer null. In range the answer can still be
    // null, so a caller has to test it.
    if (which < 0 || which >= kListPropertyCount)
        return nullptr;
    // The cast holds because AddListProperties fills the slots with property object lists.
    return static_cast<YPropertyObjectList*>(mLists[which].Get());
}

void YMoxCharacterProperties::UserPropertyChanged(YMoxUserProperty* userProperty)
{
    // Nothing is kept here; the owner does the work for the property that changed.
    mOwner->UpdateChannelDefaults(userProperty);
}

// --- connections ---------------------------------------------------------------------------

bool YMoxCharacterProperties::OnConnectRequest(YPlug* plug, int kind, const YPlugRef& peer, int index)
{
    // Acts while the connection exists: just after it was made, or just before it is broken. Other
    // kinds of request, and connections to the property set itself, go straight to the base class.
    if (plug && plug != this && (kind == kRequestAfterConnect || kind == kRequestBeforeDisconnect)) {
        // The plug is known to be non-null here, so a control set list that was never made cannot
        // match it by accident.
        if (plug == mLists[eControlSet].Get()) {
            // A control-set plug's property set fills the control set; any
            // other source, and a disconnection, changes nothing.
            if (kind == kRequestAfterConnect)
                (void)mOwner->GetControlSet()->UpdateFromControlSetPlug(peer.Get());
        } else {
            // Plugs of every other sort arrive here too, such as the "Actor" list;
            // LinkSourceChanged sorts out those that are not links.
            LinkSourceChanged(plug, kind == kRequestAfterConnect, peer.Get());
        }
    }
    // The base class sees each request, whether or not it was acted on above, and its answer is
    // the one returned.
    return YMoxPropertyHandler::OnConnectRequest(plug, kind, peer, index);
}

void YMoxCharacterProperties::LinkSourceChanged(YPlug* plug, bool connected, YPlug* source)
{
    // Only the character's own link properties carry links, and only a
    // node's property set stands for a node: any other source is ignored.
    const intptr_t word = plug->GetUserWord();
    // The range is tested on the full word before it is narrowed, so a large word cannot be cut
    // down to a valid id. Anything outside becomes -1.
    const int id = word >= 0 && word < kLinkCount ? static_cast<int>(word) : -1;
    // The word alone proves nothing, since another plug may carry a number that is a valid id, 0
    // for instance. Only the list the character registered under that id passes.
    if (mOwner->GetLinkProperty(id) != plug)
        return;
    YMoxNode* node = YMoxNode::FromPlug(source);
    if (!node)
        return;
    // Name and offsets stay as they are, even on a link not yet set.
    YMoxCharacterLink link = *mOwner->GetLinkRecord(id);
    // The changes are made on a copy of the record, and the character's own record is reached only
    // through SetCharacterLink. A connection replaces the node even when the link already has
    // another: with A linked, connecting B gives B, and A's later disconnection finds B and
    // returns early.
    if (connected) {
        link.node = node;
    } else {
        // A source leaving after the link moved on keeps the new node.
        if (link.node != node)
            return;
        // Only the pointer goes. If the record has a name it remains set, as IsSet counts a name
        // without a node.
        link.node = nullptr;
    }
    (void)mOwner->SetCharacterLink(id, link, false);
}

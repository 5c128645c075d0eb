// The names, keywords and limits of the BVH motion file, shared by its
// reader and writer.
//
// A BVH file is text: a "HIERARCHY" part nesting joints ("ROOT", "JOINT",
// "End Site" blocks in braces, each with an "OFFSET" and a "CHANNELS" list)
// and a "MOTION" part ("Frames:", "Frame Time:", then one row of channel
// values per frame, joints in the order of the hierarchy).
#pragma once

namespace bvh {

// The format's name in messages, its token separators (which end tokens
// too) and its comment characters (none: the format has no comment lines).
constexpr const char* kFormatName = "BioVision";
constexpr const char* kSeparators = " \t\r\n";
constexpr const char* kComments = "";

// Passed over at the start of a file.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// Keywords (matched as a prefix of the line, letters in any case).
constexpr const char* kHierarchy = "HIERARCHY";
constexpr const char* kMotion = "MOTION";
constexpr const char* kRoot = "ROOT";
constexpr const char* kOpen = "{";
constexpr const char* kOffset = "OFFSET";
constexpr const char* kChannels = "CHANNELS";
constexpr const char* kJoint = "JOINT";
constexpr const char* kEndSite = "End Site";
constexpr const char* kClose = "}";
constexpr const char* kFrames = "Frames:";
constexpr const char* kFrameTime = "Frame Time:";

// Indices of the keyword tables, in the format's order.
enum EPart : int { ePartHierarchy = 0, ePartMotion = 1 };
enum EJointLine : int { eLineOpen = 0, eLineOffset, eLineChannels, eLineJoint, eLineEndSite, eLineClose };
enum EMotionLine : int { eLineFrames = 0, eLineFrameTime = 1 };

// Channel types: the index of the channel's name in kChannelNames.
enum EChannel : int { eXposition = 0, eYposition, eZposition, eXrotation, eYrotation, eZrotation };
constexpr int kChannelTypeCount = 6;
constexpr const char* kChannelNames[kChannelTypeCount] = {"Xposition", "Yposition", "Zposition",
                                                          "Xrotation", "Yrotation", "Zrotation"};
// A joint holds at most one channel of each type.
constexpr int kMaxChannels = 6;
// A joint with this many channels (positions and rotations) gets
// translation keys; joints with fewer get rotation keys only.
constexpr int kFullChannelCount = 6;
// The channel lists the writer writes: all six, or the three rotations, in
// the order Zrotation, Xrotation, Yrotation (or Z, Y, X without the Z-X-Y
// flag).
constexpr int kRotationChannelCount = 3;

// Joints nest at most this deep: real skeletons are a few dozen levels, and
// the scene's own walks need not meet deeper chains from a file.
constexpr int kMaxDepth = 1000;
// The writer indents two blanks a level up to this many levels; deeper
// joints keep this indent, so that a long chain does not write blanks
// growing with the square of its depth.
constexpr int kMaxIndent = 32;

// The record name of an end site, and what an end site's node is named
// after its joint ("<joint>_End", "<joint>_End2", ... under one joint).
constexpr const char* kEndSiteRecordName = "End";
constexpr const char* kEndNodeSuffix = "_End";
// A keyed leaf joint whose name holds this is still written as an end site.
constexpr const char* kEndSiteMarker = "_EndSite";
// The node the reader hangs the skeleton below.
constexpr const char* kReferenceNodeName = "BVH:reference";

// Offsets written as 0 when their absolute value is at most this.
constexpr double kOffsetZero = 0.00001;
// Below this the Z-X-Y extraction takes the gimbal branch.
constexpr double kGimbalEpsilon = 1.6e-9;

// Texts of the reader and writer.
constexpr const char* kReadingProgress = "Reading BVH nodes";
constexpr const char* kWritingProgress = "Writing BVH nodes";
constexpr const char* kDuplicateNames = "Duplicate names found in ";
constexpr const char* kNameSpaces = "Spaces are not allowed in BVH node names:";
constexpr const char* kNoRoot = "Can not find root node.";
constexpr const char* kTooDeep = "The skeleton's joints nest deeper than a BVH file may hold (1000 levels).";
constexpr const char* kCannotOpen = "Cannot open file \"%s\" for writing.";
constexpr const char* kErrorTitle = "Error";
constexpr const char* kReadButton = "Ok";
constexpr const char* kWriteButton = "OK";

} // namespace bvh

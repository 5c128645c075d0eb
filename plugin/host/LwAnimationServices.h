// The host's channel and envelope services: an item's channel groups and
// channels, their envelopes and keys.
#pragma once

#include <cstdint>

#include "plugin/host/LwHostTypes.h"

constexpr const char kLwChannelInfoService[] = "Channel Info 2";
constexpr const char kLwEnvelopesService[] = "Animation Envelopes";

struct LwChannelInfoFuncs {
    // Next child group after previous (null: the first), null at the end.
    LwChannelGroupId (*nextGroup)(LwChannelGroupId group, LwChannelGroupId previous);
    LwChannelId (*nextChannel)(LwChannelGroupId group, LwChannelId previous);
    const char* (*groupName)(LwChannelGroupId group);
    const char* (*channelName)(LwChannelId channel);
    LwReservedSlot reserved4;
    LwReservedSlot reserved5;
    LwReservedSlot reserved6;
    LwReservedSlot reserved7;
    LwEnvelopeId (*channelEnvelope)(LwChannelId channel);
};
LW_RECORD_SLOT(LwChannelInfoFuncs, nextGroup, 0);
LW_RECORD_SLOT(LwChannelInfoFuncs, nextChannel, 1);
LW_RECORD_SLOT(LwChannelInfoFuncs, groupName, 2);
LW_RECORD_SLOT(LwChannelInfoFuncs, channelName, 3);
LW_RECORD_SLOT(LwChannelInfoFuncs, channelEnvelope, 8);

// Key parameter tags of LwEnvelopeFuncs::keyGet.
constexpr int kLwKeyValue = 0;
constexpr int kLwKeyTime = 1;
constexpr int kLwKeyShape = 2;
constexpr int kLwKeyTension = 3;
constexpr int kLwKeyContinuity = 4;
constexpr int kLwKeyBias = 5;
constexpr int kLwKeyParam0 = 6; // in slope, or the in handle's time
constexpr int kLwKeyParam1 = 7; // out slope, or the in handle's value
constexpr int kLwKeyParam2 = 8; // the out handle's time
constexpr int kLwKeyParam3 = 9; // the out handle's value
// Envelope parameter tags of LwEnvelopeFuncs::envelopeGet.
constexpr int kLwEnvelopePreBehavior = 1;
constexpr int kLwEnvelopePostBehavior = 2;

struct LwEnvelopeFuncs {
    LwReservedSlot reserved0;
    LwReservedSlot reserved1;
    LwReservedSlot reserved2;
    LwReservedSlot reserved3;
    LwReservedSlot reserved4;
    LwReservedSlot reserved5;
    LwReservedSlot reserved6;
    LwReservedSlot reserved7;
    LwReservedSlot reserved8;
    LwReservedSlot reserved9;
    LwReservedSlot reserved10;
    LwReservedSlot reserved11;
    LwReservedSlot reserved12;
    // Next key after previous (null: the first), null at the end.
    LwEnvKeyId (*nextKey)(LwEnvelopeId envelope, LwEnvKeyId previous);
    LwReservedSlot reserved14;
    LwReservedSlot reserved15;
    // Non-zero when the key has the parameter.
    int (*keyGet)(LwEnvelopeId envelope, LwEnvKeyId key, int tag, double* out);
    LwReservedSlot reserved17;
    LwReservedSlot reserved18;
    int (*envelopeGet)(LwEnvelopeId envelope, LwChannelGroupId group, int tag, int32_t* out);
};
LW_RECORD_SLOT(LwEnvelopeFuncs, nextKey, 13);
LW_RECORD_SLOT(LwEnvelopeFuncs, keyGet, 16);
LW_RECORD_SLOT(LwEnvelopeFuncs, envelopeGet, 19);

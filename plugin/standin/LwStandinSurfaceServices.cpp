// The stand-in host's surface, texture, channel and envelope services.
// Surfaces, textures, layers, channel groups, channels and envelopes are
// handed out as the addresses of their records; keys as their index in the
// envelope plus one. A handle the host never handed out answers 0 or null.
#include <cstdint>
#include <string>

#include "plugin/standin/LwStandinHost.h"

namespace {

// The element after previous (null: the first) in a deque of records, or
// null at the end or when previous is not there.
template <class Record>
const Record* NextIn(const std::deque<Record>& records, const void* previous)
{
    if (!previous)
        return records.empty() ? nullptr : &records.front();
    // A deque is not one contiguous block, so the position cannot be had by subtracting pointers
    // and is searched for. Only addresses are compared; previous itself is not read.
    for (size_t i = 0; i < records.size(); ++i) {
        if (&records[i] == previous)
            return i + 1 < records.size() ? &records[i + 1] : nullptr;
    }
    return nullptr;
}

// Key handles are the key's index plus one.
LwEnvKeyId KeyHandle(size_t index)
{
    // The first key gets 1 because nextKey takes null as the request to start a walk.
    return reinterpret_cast<LwEnvKeyId>(static_cast<uintptr_t>(index) + 1);
}

const LwStandinKey* KeyOf(const LwStandinEnvelope* envelope, LwEnvKeyId key)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(key);
    // With 3 keys the handles 1 to 3 are accepted; null and 4 are not.
    if (!envelope || value < 1 || value > envelope->keys.size())
        return nullptr;
    return &envelope->keys[size_t(value - 1)];
}

// The key parameter of a tag, or false for an unknown tag.
bool KeyParameter(const LwStandinKey& key, int tag, double& out)
{
    switch (tag) {
    case kLwKeyValue:
        out = key.value;
        return true;
    case kLwKeyTime:
        out = key.time;
        return true;
    case kLwKeyShape:
        // The shape is an integer, widened because all parameters leave through the same double.
        out = key.shape;
        return true;
    case kLwKeyTension:
        out = key.tension;
        return true;
    case kLwKeyContinuity:
        out = key.continuity;
        return true;
    case kLwKeyBias:
        out = key.bias;
        return true;
    case kLwKeyParam0:
    case kLwKeyParam1:
    case kLwKeyParam2:
    case kLwKeyParam3:
        // Relies on the four parameter tags being consecutive: kLwKeyParam2 minus kLwKeyParam0 is
        // 2 and picks param[2].
        out = key.param[tag - kLwKeyParam0];
        return true;
    default:
        return false;
    }
}

} // namespace

void LwStandinHost::BindSurfaces(LwSurfaceFuncs& record)
{
    // The list lives in the host until the next call.
    record.byObject = [](const char* objectFileName) -> LwSurfaceId* {
        LwStandinHost* host = Active();
        if (!host || !objectFileName)
            return nullptr;
        // One list serves all calls, so asking for a second object's surfaces overwrites the first
        // answer. A caller that needs both has to copy the first.
        host->mSurfaceList.clear();
        for (const LwStandinSurface& surface : host->mItems.Scene().surfaces) {
            if (surface.objectFile == objectFileName)
                host->mSurfaceList.push_back(Hand<LwSurfaceId>(kSurface, &surface));
        }
        // The null entry ends the list, as no count is returned. An object without surfaces thus
        // gets a list holding just this entry, while a null list means no host or no file name.
        host->mSurfaceList.push_back(nullptr);
        return host->mSurfaceList.data();
    };
    record.name = [](LwSurfaceId surface) -> const char* {
        const auto* found = Known<LwStandinSurface>(kSurface, surface);
        return found ? found->name.c_str() : nullptr;
    };
    record.value = [](LwSurfaceId surface, const char* channel) -> const double* {
        const auto* found = Known<LwStandinSurface>(kSurface, surface);
        if (!found || !channel)
            return nullptr;
        const auto value = found->channels.find(channel);
        // Points at the scene's own three doubles, so a later change of the channel shows through
        // it. For channels other than the colour only the first double is meant to be read.
        return value == found->channels.end() ? nullptr : value->second.data();
    };
    record.texture = [](LwSurfaceId surface, const char* channel) -> LwTextureId {
        const auto* found = Known<LwStandinSurface>(kSurface, surface);
        if (!found || !channel)
            return nullptr;
        const auto texture = found->textures.find(channel);
        // The textures sit in a std::map, whose elements keep their address while others are
        // added, so the address can serve as a handle.
        return texture == found->textures.end() ? nullptr : Hand<LwTextureId>(kTexture, &texture->second);
    };
}

void LwStandinHost::BindTextures(LwTextureFuncs& record)
{
    record.firstLayer = [](LwTextureId texture) -> LwTextureLayerId {
        const auto* found = Known<LwStandinTexture>(kTexture, texture);
        return found ? Hand<LwTextureLayerId>(kLayer, NextIn(found->layers, nullptr)) : nullptr;
    };
    record.nextLayer = [](LwTextureId texture, LwTextureLayerId layer) -> LwTextureLayerId {
        const auto* found = Known<LwStandinTexture>(kTexture, texture);
        // A null layer has to be refused here. NextIn would take it as a request for the first
        // layer, and a walk that had reached its end would begin again.
        if (!found || !layer)
            return nullptr;
        return Hand<LwTextureLayerId>(kLayer, NextIn(found->layers, layer));
    };
    // The tag decides what out must point to: an int for the projection, an LwImageId for the
    // image, an LwVertexMapId for the UV map. It answers 1 when it wrote the value; 0 leaves out
    // untouched.
    record.layerParam = [](LwTextureLayerId layer, uint32_t tag, void* out) {
        const auto* found = Known<LwStandinTextureLayer>(kLayer, layer);
        if (!found || !out)
            return 0;
        switch (tag) {
        case kLwLayerProjection:
            *static_cast<int*>(out) = found->projection;
            return 1;
        case kLwLayerImage:
            *static_cast<LwImageId*>(out) = Hand<LwImageId>(kImage, found->image);
            return 1;
        case kLwLayerUVMap:
            *static_cast<LwVertexMapId*>(out) = found->uvMap;
            return 1;
        default:
            return 0;
        }
    };
}

void LwStandinHost::BindChannelInfo(LwChannelInfoFuncs& record)
{
    record.nextGroup = [](LwChannelGroupId group, LwChannelGroupId previous) -> LwChannelGroupId {
        const auto* found = Known<LwStandinChannelGroup>(kGroup, group);
        // A null previous starts the walk at the first child, and an unknown one ends it. Only
        // direct children are visited, so a caller descends by passing a child as the group.
        return found ? Hand<LwChannelGroupId>(kGroup, NextIn(found->groups, previous)) : nullptr;
    };
    record.nextChannel = [](LwChannelGroupId group, LwChannelId previous) -> LwChannelId {
        const auto* found = Known<LwStandinChannelGroup>(kGroup, group);
        return found ? Hand<LwChannelId>(kChannel, NextIn(found->channels, previous)) : nullptr;
    };
    record.groupName = [](LwChannelGroupId group) -> const char* {
        const auto* found = Known<LwStandinChannelGroup>(kGroup, group);
        return found ? found->name.c_str() : nullptr;
    };
    record.channelName = [](LwChannelId channel) -> const char* {
        const auto* found = Known<LwStandinChannel>(kChannel, channel);
        return found ? found->name.c_str() : nullptr;
    };
    record.channelEnvelope = [](LwChannelId channel) -> LwEnvelopeId {
        const auto* found = Known<LwStandinChannel>(kChannel, channel);
        // The envelope is a member of the channel record, so its handle lasts as long as the
        // channel does.
        return found ? Hand<LwEnvelopeId>(kEnvelope, &found->envelope) : nullptr;
    };
}

void LwStandinHost::BindEnvelopes(LwEnvelopeFuncs& record)
{
    // Each step is one index away from the last, however long the envelope.
    record.nextKey = [](LwEnvelopeId envelope, LwEnvKeyId previous) -> LwEnvKeyId {
        const auto* found = Known<LwStandinEnvelope>(kEnvelope, envelope);
        if (!found)
            return nullptr;
        if (!previous)
            return found->keys.empty() ? nullptr : KeyHandle(0);
        const uintptr_t value = reinterpret_cast<uintptr_t>(previous);
        // The handle is the previous key's index plus one, which is exactly the index of the next
        // key. With 3 keys, handle 1 leads to index 1 and so to handle 2, while handle 3 fails the
        // test and ends the walk.
        return value >= 1 && value < found->keys.size() ? KeyHandle(size_t(value)) : nullptr;
    };
    record.keyGet = [](LwEnvelopeId envelope, LwEnvKeyId key, int tag, double* out) {
        const LwStandinKey* found = KeyOf(Known<LwStandinEnvelope>(kEnvelope, envelope), key);
        double value = 0.0;
        // The caller's double is written only after the key, the pointer and the tag have all
        // passed.
        if (!found || !out || !KeyParameter(*found, tag, value))
            return 0;
        *out = value;
        return 1;
    };
    record.envelopeGet = [](LwEnvelopeId envelope, LwChannelGroupId, int tag, int32_t* out) {
        const auto* found = Known<LwStandinEnvelope>(kEnvelope, envelope);
        // Other tags are turned away here, so the choice below is just between the two behaviours.
        // The channel group argument plays no part.
        if (!found || !out || (tag != kLwEnvelopePreBehavior && tag != kLwEnvelopePostBehavior))
            return 0;
        *out = tag == kLwEnvelopePreBehavior ? found->preBehavior : found->postBehavior;
        return 1;
    };
}

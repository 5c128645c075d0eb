// The host's basic types as the module sees them: 32-bit item ids, opaque
// handles of everything else the host hands out, the global service lookup,
// and the helpers that keep every service record's function positions
// fixed.
//
// Every service is a plain struct of function pointers (C layout) whose
// members sit at the host's 0-based positions. Positions the module does not
// call yet are held by reserved pointer members, so that the next member
// keeps its position; LW_RECORD_SLOT checks each position at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

// Items are numbered by the host; 0 is "no item".
typedef uint32_t LwItemId;
constexpr LwItemId kLwNoItem = 0;

// Host item types as the item service takes and reports them.
constexpr int kLwItemObject = 0; // objects and nulls
constexpr int kLwItemLight = 1;
constexpr int kLwItemCamera = 2;
constexpr int kLwItemBone = 3;

// Opaque handles: the module only hands them back to the host.
typedef struct LwHostEnvelope* LwEnvelopeId;
typedef struct LwHostEnvelopeKey* LwEnvKeyId;
typedef struct LwHostChannelGroup* LwChannelGroupId;
typedef struct LwHostChannel* LwChannelId;
typedef struct LwHostSurface* LwSurfaceId;
typedef struct LwHostTexture* LwTextureId;
typedef struct LwHostTextureLayer* LwTextureLayerId;
typedef struct LwHostVertexMap* LwVertexMapId;
typedef struct LwHostPoint* LwPointId;
typedef struct LwHostPolygon* LwPolygonId;
typedef struct LwHostImage* LwImageId;
typedef struct LwHostPixelAccess* LwPixelAccessId;

// Host time in seconds.
typedef double LwTime;

// Reserved position of a record: never called by the module.
typedef void* LwReservedSlot;

// The host's global lookup: a service's function record by name, or null
// when the host does not offer it. The module always passes use mode 0.
typedef void* (*LwGlobalFunc)(const char* serviceName, int useMode);
constexpr int kLwUseMode = 0;

// Fetches a service record by name; null for a null lookup or a service the
// host withholds.
template <class Record>
Record* LwFetchService(LwGlobalFunc global, const char* name)
{
    if (!global || !name)
        return nullptr;
    return static_cast<Record*>(global(name, kLwUseMode));
}

// Positions count pointer-wide slots, functions and data alike.
static_assert(sizeof(void (*)(void)) == sizeof(void*), "function and data pointers must have one width");

// Compile-time check that a member sits at its host position.
#define LW_RECORD_SLOT(Record, member, position)                                                   \
    static_assert(offsetof(Record, member) == (position) * sizeof(void*),                          \
                  #Record "::" #member " must sit at position " #position)

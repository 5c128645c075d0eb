// The library's process-wide values, and the resets that put them back to
// their start.
//
// Every value below lives once per process. The library's thread model: one
// object manager per thread. Each thread keeps its own manager and scene and
// touches nothing of another's; the values below are what they share. The
// third column says how a value stays whole when threads touch it at once:
// "atomic", "locked" (by its own lock), "per thread" (one per thread, so not
// shared at all), "start-up" (set while the library loads or while the
// start-up lock of scene/YMoxSdkGlobals.cpp is held, read only after) or
// "no" (one thread at a time: set by the host before managers are made on
// several threads, or a tool not for use while they run). "Reset" names
// what ResetProcessState does to it (values not reset are listed so that
// nobody looks for them elsewhere).
//
// kernel
//   event channel map, posted-event list, deferred-call list and the flags
//     that keep them from being made twice      kernel/YEvent.cpp         no  released, may be made again
//   event service singleton and its flag        kernel/YEventService.cpp  no  destroyed, may be made again
//   serial-port mode and list                   kernel/YSystem.cpp        no  undecided, read again
//   serial device folder                        kernel/YSystem.cpp        no  "/dev"
//   system flags 1 and 2, busy counter          kernel/YSystem.cpp        no  false, false, 0
//   system text                                 kernel/YSystem.cpp        no  empty
//   second path, settings folder                kernel/YSystem.cpp        no  not reset (set by the host)
//   class-name lookup, class-id set, names of
//     classes not yet registered                kernel/YSystem.cpp        start-up  not reset (filled at load)
//   default time mode and time protocol         kernel/YTime.cpp          no  30 frames a second, frame count
//   message function of the I/O notifier        kernel/YNotifierAccess.cpp no not reset (set at load)
//   current object-id registry, context serial  kernel/YObjectIdRegistry.cpp  atomic (each
//                                               registry locks itself)        not reset
//   memory-pool list, default allocator         kernel/YMemory.cpp        locked (pools lock
//                                               themselves; the allocator is a
//                                               function-local static)  not reset
//   kept I/O buffers (two slots reused by
//     buffer reads)                             kernel/YIOBuffer.cpp      locked  not reset (never destroyed)
//   bit-set segment pool                        kernel/YBitSet.cpp        locked when made  not reset
//   plug-in library records, library path       kernel/YPluginLibrary.cpp no  not reset
//   text of the last library file name asked    kernel/YPluginLibrary.cpp no  not reset
//   image-reader registry                       kernel/YImageReaderRegistry.cpp  no  not reset
//   the spare byte of invalid strings           kernel/YString.cpp        no  never holds state
//   the spare slot of out-of-range name lookups kernel/YNameMap.cpp       no  never holds state
//   this list of resets                         kernel/YProcessState.cpp  no  -
//   edit epoch (grows with every edit of curves,
//     channel trees and node transforms)        kernel/YEditEpoch.cpp     atomic  not reset (only grows)
// platform
//   kept page block                             platform/PageBlock.cpp    locked  not reset (never destroyed)
//   registry key handles                        platform/Registry.cpp     locked  not reset (never destroyed)
// object (each owner registers its reset)
//   data-type registry                          object/YDataType.cpp      locked  not reset (filled at load)
//   data-type decimals (read once from the
//     settings file)                            object/YDataType.cpp      atomic  read again on next use
//   class records and class-id registry         object/YClassId.cpp       start-up  not reset (filled at load)
//   plug handle table, its use count, live-plug
//     count and serial counter                  object/YHandleTable.cpp   locked (cell serials
//                                               atomic)                   not reset
//   property definitions: the shared table and
//     its blank definition                      object/YProperty.cpp      locked (the blank one
//                                               made once, then only read)  not reset (never destroyed)
//   scratch definition of property lookups      object/YProperty.cpp      per thread  never holds state
//   property name indexes shared by objects     object/YObjectProperties.cpp  locked  not reset
//   connection edit counter                     object/YPlugConnections.cpp  per thread  not reset
//   type and creator registry, entry serial     object/YTypeRegistry.cpp  locked  not reset
//   media file list                             object/YMediaFileList.cpp locked  not reset
//   selection counter, component class id       object/YObject.cpp        atomic  not reset
//   default context and its flag, name depth
//     guard                                     object/YObject.cpp        no  not reset
// animation (each owner registers its reset)
//   curve settings (sampling period, import
//     rotation filter, unroll threshold and
//     switch, constant key reducer, TCB left
//     derivative switch, time-warp set)         animation/YFCurveSettings.cpp  no  their start values
//   minimum key step                            animation/YFCurve.cpp     atomic  not reset (every curve sets the same value)
//   key block pool of the curves                animation/YFCurveBlockPool.cpp  locked  not reset (never destroyed)
//   held-key read switch                        animation/YFCurveStore.cpp  per thread  not reset
//   key memory counter                          animation/YFCurve.cpp     atomic  not reset (counts live blocks)
//   filter utility error holder                 animation/filters/YFCurveFilter.cpp  no  not reset
//   curve-node name table (one counted text per
//     distinct channel or take-node name)       animation/YFCurveNodeName.cpp  locked  not reset (each
//                                               entry goes with its last user)
//   its fixed entries of the empty and the null
//     name                                      animation/YFCurveNodeName.cpp  function-local statics,
//                                               never written  not reset
// scene
//   object-manager count                        scene/YMoxObjectManager.cpp  atomic  not reset
//   start-up use count of the process-wide
//     state                                     scene/YMoxSdkGlobals.cpp  locked  not reset
//   the library's own use taken with the first
//     manager                                   scene/YMoxObjectManager.cpp  function-local static  not reset
//   factory records of higher-layer kinds       scene/YMoxObjectManager.cpp  see "registrations" below
//   take-node access of node attributes         scene/attributes/YMoxNodeAttribute.cpp  see "registrations" below
//   scene-root access of the camera settings    scene/YMoxSceneCameraSettings.cpp  atomic  not reset (set by every scene)
//   passes of the scene's connection walk       scene/YMoxSceneConnections.cpp  see "registrations" below
//   channel marks handed out                    scene/YMoxTakeNodeContainer.cpp  atomic  not reset (only grows)
//   links-made counter, depth epoch             scene/node/YMoxNodeTree.cpp  atomic  not reset (only grow)
//   cycle approval of the link being made       scene/node/YMoxNodeTree.cpp  per thread  never holds state
//   error holder read by take nodes that never
//     failed                                    scene/YMoxTakeNode.cpp    no  never holds state
//   layer access of geometry attributes         scene/YMoxGeometryAccess.cpp  see "registrations" below
// geometry
//   error holders shared by all textures and
//     by all video clips of a thread            geometry/YMoxTexture.cpp,
//                                               geometry/YMoxVideo.cpp    per thread  not reset
// fileio
//   default I/O notifier                        fileio/YIONotifier.cpp    per thread  not reset (made on
//                                               first use, goes with its thread)
//   field-file password key and byte            fileio/native/YMoxFieldFileContainer.cpp  no  not reset
//   text of the last temporary file name asked  fileio/native/YMoxFieldFileMedia.cpp  per thread  not reset
//   stream system folder                        fileio/YStream.cpp        no  empty (made again on next use)
//
// registrations ("library registrations", fileio/YMoxLibrary.cpp)
//   what the layers register for the scene: the manager's factory records,
//     the geometry access, the connection passes (scene/YMoxSceneConnections.cpp),
//     the take-node access of node attributes, and the flag that says they
//     are filled                                  written under a lock, read without
//                                                 one (filled before any manager is made)  emptied;
//                                                 the next YMoxInitialize (every new manager) fills them
//   class records the layers register           object/YClassId.cpp       no  not reset
//
// A lower layer cannot reach the values of a higher one, so each owner
// registers its reset here, usually from a static initialiser:
//     const bool kRegistered = RegisterProcessStateReset("curve settings", &ResetCurveSettings);
#pragma once

// Puts one group of process-wide values back to its start.
typedef void (*YProcessStateReset)();

// Adds a reset under a name (a literal: the text is kept, not copied).
// Always true, so that a static initialiser can register.
bool RegisterProcessStateReset(const char* name, YProcessStateReset reset);

// Runs every registered reset, the last registered first. For tests between
// cases; nothing may be using the values meanwhile.
void ResetProcessState();

// Runs the resets registered under the name; false when there is none.
bool ResetProcessStateOf(const char* name);

// Number of registered resets.
int GetProcessStateResetCount();

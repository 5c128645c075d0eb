// The library's process-wide values, and the resets that put them back to
// their start.
//
// Every value below lives once per process. The library itself is used by
// one thread at a time; "atomic" says whether the value may be touched from
// other threads as well. "Reset" names what ResetProcessState does to it
// (values not reset are listed so that nobody looks for them elsewhere).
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
//     classes not yet registered                kernel/YSystem.cpp        no  not reset (filled at load)
//   default time mode and time protocol         kernel/YTime.cpp          no  30 frames a second, frame count
//   message function of the I/O notifier        kernel/YNotifierAccess.cpp no not reset (set at load)
//   current object-id registry, context serial  kernel/YObjectIdRegistry.cpp  no (each registry
//                                               locks itself)                 not reset
//   memory-pool list, default allocator         kernel/YMemory.cpp        pools lock themselves; not reset
//   bit-set segment pool                        kernel/YBitSet.cpp        no  not reset
//   plug-in library records, library path       kernel/YPluginLibrary.cpp no  not reset
//   text of the last library file name asked    kernel/YPluginLibrary.cpp no  not reset
//   image-reader registry                       kernel/YImageReaderRegistry.cpp  no  not reset
//   the spare byte of invalid strings           kernel/YString.cpp        no  never holds state
//   the spare slot of out-of-range name lookups kernel/YNameMap.cpp       no  never holds state
//   this list of resets                         kernel/YProcessState.cpp  no  -
//   edit epoch (grows with every edit of curves,
//     channel trees and node transforms)        kernel/YEditEpoch.cpp     atomic  not reset (only grows)
// object (each owner registers its reset)
//   data-type registry                          object/YDataType.cpp      no  not reset (filled at load)
//   data-type decimals (read once from the
//     settings file)                            object/YDataType.cpp      no  read again on next use
//   class records and class-id registry         object/YClassId.cpp       no  not reset (filled at load)
//   plug handle table                           object/YHandleTable.cpp   locked  not reset
//   type and creator registry, entry serial     object/YTypeRegistry.cpp  no  not reset
//   media file list                             object/YMediaFileList.cpp no  not reset
//   selection counter, component class id,
//     default-context flag, name depth guard    object/YObject.cpp        no  not reset
// animation (each owner registers its reset)
//   curve settings (sampling period, import
//     rotation filter, unroll threshold and
//     switch, constant key reducer, TCB left
//     derivative switch, time-warp set)         animation/YFCurveSettings.cpp  no  their start values
//   minimum key step                            animation/YFCurve.cpp     no  not reset (every curve sets the same value)
//   key memory counter                          animation/YFCurve.cpp     atomic  not reset (counts live blocks)
//   filter utility error holder                 animation/filters/YFCurveFilter.cpp  no  not reset
//   curve-node name table (one counted text per
//     distinct channel or take-node name)       animation/YFCurveNodeName.cpp  locked  not reset (each
//                                               entry goes with its last user)
// scene
//   object-manager count, start-up use count of
//     the process-wide state, the library's own
//     use taken with the first manager          scene/YMoxObjectManager.cpp,
//                                               scene/YMoxSdkGlobals.cpp  no  not reset
//   factory records of higher-layer kinds       scene/YMoxObjectManager.cpp  no  see "registrations" below
//   take-node access of node attributes         scene/attributes/YMoxNodeAttribute.cpp  no  see "registrations" below
//   scene-root access of the camera settings    scene/YMoxSceneCameraSettings.cpp  no  not reset (set at load)
//   error holder read by take nodes that never
//     failed                                    scene/YMoxTakeNode.cpp    no  never holds state
//   layer access of geometry attributes         scene/YMoxGeometryAccess.cpp  no  see "registrations" below
// geometry
//   error holders shared by all textures and
//     by all video clips                        geometry/YMoxTexture.cpp,
//                                               geometry/YMoxVideo.cpp    no  not reset
// fileio
//   default I/O notifier                        fileio/YIONotifier.cpp    no  not reset (made on first use)
//   field-file password key and byte            fileio/native/YMoxFieldFileContainer.cpp  no  not reset
//   text of the last temporary file name asked  fileio/native/YMoxFieldFileMedia.cpp  no  not reset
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

// Start and end of the library's process-wide state.
//
// InitializeSdkGlobals and TerminateSdkGlobals keep one use count: the first
// start starts the class-id registry, makes the memory-pool list with its
// default pool, registers the scene's class records and runs the start-up
// hooks of the higher layers; the last end destroys the pool list and shuts
// the class-id registry down. Object managers start and end the state
// through a count of their own (see YMoxObjectManager.h), and the library
// keeps one use of it from the first manager until it is unloaded, so
// managers made one after another never tear it down in between. One thread
// at a time; the counts take no lock.
//
// Start-up hooks: a layer above the scene (geometry, fileio) registers its
// kinds (class records, the manager's factory records) through one hook,
// added once while the library loads by a single registrar of that layer.
// The scene layer includes nothing of those layers; it only runs the hooks,
// in the order they were added, on every first start. A hook added while the
// state is started runs at once as well. Hooks must be idempotent.
#pragma once

// Starts the state on the first use; always true.
bool InitializeSdkGlobals();
// Ends one use; the last ends the state. An end without a start does nothing.
void TerminateSdkGlobals();
// Uses held now.
int GetSdkGlobalsUseCount();

using YSdkStartupHook = void (*)();
// Adds the hook (null and a hook already added change nothing); true when
// it is listed. Runs it at once when the state is started.
[[nodiscard]] bool AddSdkStartupHook(YSdkStartupHook hook);

// Start and end of the library's process-wide state.
//
// InitializeSdkGlobals and TerminateSdkGlobals keep one use count: the first
// start starts the class-id registry and makes the memory-pool list with
// its default pool; the last end destroys the pool list and shuts the
// class-id registry down. Object managers start and end the state through a
// count of their own (see YMoxObjectManager.h), and the library keeps one
// use of it from the first manager until it is unloaded, so managers made
// one after another never tear it down in between. One thread at a time;
// the counts take no lock.
//
// What the layers register (class records, the manager's factory records,
// the scene's access records) is YMoxInitialize's work (YMoxInitialize.h),
// not the state's: it outlives every start and end.
#pragma once

// Starts the state on the first use; always true.
bool InitializeSdkGlobals();
// Ends one use; the last ends the state. An end without a start does nothing.
void TerminateSdkGlobals();
// Uses held now.
int GetSdkGlobalsUseCount();

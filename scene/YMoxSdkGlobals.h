// Start and end of the library's process-wide state.
//
// InitializeSdkGlobals and TerminateSdkGlobals keep one use count: the first
// start starts the class-id registry, makes the memory-pool list with its
// default pool and registers the scene's class records; the last end
// destroys the pool list and shuts the class-id registry down. Object
// managers start and end the state through a count of their own (see
// YMoxObjectManager.h), and the library keeps one use of it from the first
// manager until it is unloaded, so managers made one after another never
// tear it down in between. One thread at a time; the counts take no lock.
#pragma once

// Starts the state on the first use; always true.
bool InitializeSdkGlobals();
// Ends one use; the last ends the state. An end without a start does nothing.
void TerminateSdkGlobals();
// Uses held now.
int GetSdkGlobalsUseCount();

#pragma once

// The component runtime that the engine starts at its construction and ends
// at its destruction. Nothing of ours runs on it, so starting it only reports
// success and ending it does nothing. Main thread only.

namespace Platform {

// True when the runtime was started on this thread (the caller then ends it).
bool InitializeCom();
void UninitializeCom();

}  // namespace Platform

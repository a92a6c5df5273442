// The single-instance lock in Windows' terms, kept apart from the engine's
// interface (whose names clash with <windows.h>): a named mutex held by the
// first copy and a named event a second copy sets to ask it to come forward.
#pragma once
#include <string>

namespace platform::windows {

// 1 when this copy now holds the lock named nameUtf8; 0 when another copy
// holds it (that copy has been asked to come forward, and may take the
// foreground). Also 1 when no lock can be made: running beats refusing.
// wake is called from a watcher thread on each knock.
int AcquireNamedLock(const std::string& nameUtf8, void (*wake)());
// Lets go of the lock and ends the watcher.
void ReleaseNamedLock();
// Knocks taken since the last call.
int TakeKnocks();
// Knocks taken since the lock was acquired (the lock's tests).
int KnocksTaken();

}  // namespace platform::windows

#pragma once

// After a large list is replaced, the allocator keeps the freed pages of
// every thread's arena; this hands whole free pages back to the system so
// the resident size shows what is in use. A no-op where the C library has
// no such call.
namespace freedmemory {
void release();
// Before any worker thread starts: a few allocator arenas instead of one per
// thread that ever allocated. Lists parsed on workers and freed on the user
// interface thread otherwise leave partly used pages in many arenas that no
// release can hand back (a 200,000-channel playlist: 190-240 MB resident
// from run to run, against 180-190 MB with two arenas).
void limitArenas();
}

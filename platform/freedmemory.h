#pragma once

// After a large list is replaced, the allocator keeps the freed pages of
// every thread's arena; this hands whole free pages back to the system so
// the resident size shows what is in use. A no-op where the C library has
// no such call.
namespace freedmemory {
void release();
}

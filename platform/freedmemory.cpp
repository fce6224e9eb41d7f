#include "platform/freedmemory.h"

#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace freedmemory {

void release()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void limitArenas()
{
#if defined(__GLIBC__)
    // MALLOC_ARENA_MAX in the environment still decides when it is set.
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace freedmemory

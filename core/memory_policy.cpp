/*
 * Sets glibc's M_ARENA_MAX to 1, for the whole process at once.
 */
#include "core/memory_policy.h"

#include <malloc.h>

void BoundMallocArenas() { mallopt(M_ARENA_MAX, 1); }

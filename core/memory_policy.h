#pragma once
// The process's memory policy, set once at the start of main, before any
// thread is made (a thread that already owns a malloc arena keeps it).

// Bounds malloc to one arena. Each thread that allocates would otherwise get
// an arena of its own, up to eight per core. libVLC's threads come and go
// with every player and leave what they freed at the top of their arenas,
// where malloc_trim does not reach; in the one main arena it does.
void BoundMallocArenas();

#pragma once
// Large pages for the heap. Opening a class of thousands of lessons makes
// tens of megabytes of rows at once; with ordinary 4 KB pages each first
// touch of a page is a fault of its own, which on a virtual machine costs
// microseconds each and made the first opening of such a class about half
// slower than the next ones. glibc's malloc asks for transparent huge pages
// (where the system allows them, "madvise" or "always") only when told by
// GLIBC_TUNABLES, which it reads when the process starts.

// When GLIBC_TUNABLES is not set, sets it to ask for huge pages and starts
// this program again with the same arguments, in the same process; returns
// when it was set already (set it, even empty, to keep the start as it is:
// under valgrind, say) or when starting again failed. Call first in main.
void StartWithHugePageHeap(char** argv);

#pragma once

namespace lomtrak {

// Asks the processor to start loading memory that is read soon. Texts of a large list lie
// scattered over the heap, and a walk that reads them one by one otherwise waits for each.
inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

}  // namespace lomtrak

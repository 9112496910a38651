#pragma once

#include <cstddef>

namespace korvo::bench {

// The most that the process's heap, on all threads and in all libraries, grew between the two calls.
void startHeapMeter();
size_t stopHeapMeter();

}  // namespace korvo::bench

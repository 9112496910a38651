// The linker's --wrap option sends calls of f to __wrap_f, and calls of __real_f to f.
#include "support/failure_injection.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

namespace korvo::test {
namespace {

// The counter of one resource, which the wrappers at the end ask before they make the real call.
// The total grows whether or not a failure is armed, but leaves out a refused request.
struct Meter {
    std::atomic<bool> armed = false;
    std::atomic<int> untilFailure = 0;
    std::atomic<size_t> total = 0;

    // Relaxed, so that counting does not order the threads and hide their races from ThreadSanitizer.
    bool grant(size_t amount) {
        constexpr auto kRelaxed = std::memory_order_relaxed;
        // fetch_sub answers the old value: from 2, the requests see 2, 1 and 0, and the third
        // fails. Later ones see negative numbers and pass, and happened() looks for that same
        // sign.
        if (armed.load(kRelaxed) && untilFailure.fetch_sub(1, kRelaxed) == 0) return false;
        total.fetch_add(amount, kRelaxed);
        return true;
    }
};

// Constant initialisation has the meters ready for allocations that constructors of other globals
// make before main.
constinit Meter memory;
constinit Meter threads;
constinit Meter owners;

Meter& meterOf(Resource resource) {
    switch (resource) {
        case Resource::Memory: return memory;
        case Resource::Threads: return threads;
        case Resource::Ownership: break;
    }
    return owners;
}

}  // namespace

FailNth::FailNth(Resource resource, int n) : resource_(resource) {
    // Set before arming, so that the leftover count of an earlier failure is not used. The meter
    // is shared: keep to one FailNth per resource at a time.
    meterOf(resource).untilFailure = n;
    meterOf(resource).armed = true;
}

FailNth::~FailNth() { meterOf(resource_).armed = false; }
bool FailNth::happened() const { return meterOf(resource_).untilFailure < 0; }

// Frees are not subtracted, and a realloc adds its whole new size.
size_t bytesRequested() { return memory.total; }
size_t threadsStarted() { return threads.total; }

}  // namespace korvo::test

using korvo::test::memory;
using korvo::test::owners;
using korvo::test::threads;

// `refusal` is evaluated just when the request is refused, so it may throw or set errno.
#define KORVO_WRAP(Result, name, parameters, arguments, granted, refusal) \
    extern "C" Result __real_##name parameters;                           \
    extern "C" Result __wrap_##name parameters { return granted ? __real_##name arguments : refusal; }

// The suffix makes the mangled name of the nothrow form, which has to answer null where the plain
// one throws.
#define KORVO_WRAP_NEW(name)                                                                       \
    KORVO_WRAP(void*, name, (size_t size), (size), memory.grant(size), throw std::bad_alloc())     \
    KORVO_WRAP(void*, name##RKSt9nothrow_t, (size_t size, const std::nothrow_t& tag), (size, tag), \
               memory.grant(size), nullptr)

// clang-format off
KORVO_WRAP(void*, malloc, (size_t size), (size), memory.grant(size), nullptr)
KORVO_WRAP(void*, calloc, (size_t count, size_t size), (count, size), memory.grant(count * size), nullptr)
KORVO_WRAP(void*, realloc, (void* block, size_t size), (block, size), memory.grant(size), nullptr)
KORVO_WRAP(char*, strdup, (const char* text), (text), memory.grant(std::strlen(text) + 1), nullptr)
KORVO_WRAP(int, pthread_create, (pthread_t* id, const pthread_attr_t* attributes, void* (*body)(void*), void* argument),
           (id, attributes, body, argument), threads.grant(1), EAGAIN)
KORVO_WRAP(int, fchown, (int fd, uid_t owner, gid_t group), (fd, owner, group), owners.grant(1), (errno = EPERM, -1))
// clang-format on

#if __SIZEOF_SIZE_T__ == 8
KORVO_WRAP_NEW(_Znwm)
KORVO_WRAP_NEW(_Znam)
#else
KORVO_WRAP_NEW(_Znwj)
KORVO_WRAP_NEW(_Znaj)
#endif

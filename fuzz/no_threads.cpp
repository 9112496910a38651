// Refuses every thread, so that work which would fan out runs on the caller's.
#include <pthread.h>

#include <cerrno>

extern "C" int __wrap_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) {
    return EAGAIN;
}

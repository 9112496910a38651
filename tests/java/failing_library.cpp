// The native methods of ExhaustionTest, which are linked into its copy of the library.
#include <jni.h>
#include <korvo/api.h>

#include <optional>

#include "support/failure_injection.h"

using namespace korvo::test;

namespace {

std::optional<FailNth> failure;

}  // namespace

KORVO_API void Java_ExhaustionTest_failNth(JNIEnv*, jclass, jboolean ofThreads, jint n) {
    failure.emplace(ofThreads ? Resource::Threads : Resource::Memory, n);
}

KORVO_API jboolean Java_ExhaustionTest_stopFailing(JNIEnv*, jclass) {
    const bool happened = failure->happened();
    failure.reset();
    return happened;
}

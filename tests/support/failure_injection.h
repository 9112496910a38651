// Making allocations, thread creation and changes of a file's owner fail, and counting them.
#pragma once

#include <cstddef>

namespace korvo::test {

enum class Resource { Memory, Threads, Ownership };

// While it lives, the n-th request (from 0) for the resource fails, on whichever thread. Memory means the
// malloc family and operator new as our own code calls them, a test's code included: keep the scope tight.
// Ownership means fchown, which then fails as for a process that may not give a file away.
class FailNth {
public:
    FailNth(Resource resource, int n);
    FailNth(const FailNth&) = delete;
    FailNth& operator=(const FailNth&) = delete;
    ~FailNth();

    bool happened() const;

private:
    Resource resource_;
};

// Fails each request of `operation` in turn, and hands each of its results to `check`, the last one being
// that of an undisturbed run. Answers the number of requests.
template <class Operation, class Check>
int failEachInTurn(Resource resource, Operation operation, Check check) {
    for (int n = 0;; ++n) {
        bool disturbed = false;
        const auto result = [&] {
            const FailNth failure(resource, n);
            auto outcome = operation();
            disturbed = failure.happened();
            return outcome;
        }();
        check(result, disturbed);
        if (!disturbed) return n;
    }
}

// Running totals for the process; compare them before and after.
size_t bytesRequested();
size_t threadsStarted();

}  // namespace korvo::test

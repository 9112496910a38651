#include "dng/pipeline/quadrants.h"

#include <exception>

#include "foundation/threads.h"

namespace korvo::dng {
namespace {

struct QuadrantJob {
    void operator()() noexcept {
        try {
            (*task)(area);
        } catch (...) {
            error = std::current_exception();
        }
    }

    const QuadrantTask* task = nullptr;
    KorvoDngRect area;
    std::exception_ptr error;
};

}  // namespace

std::array<KorvoDngRect, kQuadrants> quadrantsOf(const KorvoDngRect& bounds) {
    const int32_t middleRow = bounds.bottom / 2;
    const int32_t middleCol = bounds.right / 2;
    return {{{0, 0, middleRow, middleCol},
             {0, middleCol, middleRow, bounds.right},
             {middleRow, 0, bounds.bottom, middleCol},
             {middleRow, middleCol, bounds.bottom, bounds.right}}};
}

void runQuadrants(const KorvoDngRect& bounds, const QuadrantTask& task) {
    const auto quadrants = quadrantsOf(bounds);
    std::array<QuadrantJob, kQuadrants> jobs;
    std::array<Thread, kQuadrants> threads;
    for (size_t i = 0; i < kQuadrants; ++i) {
        jobs[i] = {&task, quadrants[i]};
        if (!threads[i].start(jobs[i])) jobs[i]();
    }
    for (Thread& thread : threads) thread.join();
    for (const QuadrantJob& job : jobs) {
        if (job.error) std::rethrow_exception(job.error);
    }
}

void runQuadrantsHere(const KorvoDngRect& bounds, const QuadrantTask& task) {
    for (const KorvoDngRect& quadrant : quadrantsOf(bounds)) task(quadrant);
}

}  // namespace korvo::dng

/*
 * Cuts an image at half its height and width and runs a task on the four parts, on standing
 * workers, on threads made for one call, or in turn on the calling thread. QuadrantWorkers hands a
 * task over by writing plain fields and then raising posts_ with release order; the workers'
 * acquire load makes those fields visible, and unfinished_ carries the errors back in the same
 * way. It holds the state of a single task, so calls of run() must not overlap.
 */
#include "dng/pipeline/quadrants.h"

namespace korvo::dng {
namespace {

// Turns an exception into a value, since one that left a thread's noexcept function would end the
// program.
std::exception_ptr errorOf(const QuadrantTask& task, const KorvoDngRect& area) noexcept {
    try {
        task(area);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace

std::array<KorvoDngRect, kQuadrants> quadrantsOf(const KorvoDngRect& bounds) {
    // Odd sizes give the extra row and column to the later parts: 5 rows by 7 columns split into 2
    // and 3 rows, and 3 and 4 columns.
    const int32_t middleRow = bounds.bottom / 2;
    const int32_t middleCol = bounds.right / 2;
    return {{{0, 0, middleRow, middleCol},
             {0, middleCol, middleRow, bounds.right},
             {middleRow, 0, bounds.bottom, middleCol},
             {middleRow, middleCol, bounds.bottom, bounds.right}}};
}

QuadrantWorkers::~QuadrantWorkers() {
    if (!started_) return;
    ending_ = true;
    posts_.fetch_add(1, std::memory_order_release);
    posts_.notify_all();
    for (Worker& worker : workers_) worker.thread.join();
}

void QuadrantWorkers::work(size_t quadrant) noexcept {
    uint32_t done = 0;
    for (;;) {
        // Returns at once if the count has already moved past `done`, so a post made before the
        // worker sleeps is not lost.
        posts_.wait(done, std::memory_order_acquire);
        done = posts_.load(std::memory_order_acquire);
        // No task is under way once the owner ends the workers.
        if (ending_) return;
        finishQuadrant(quadrant, errorOf(*task_, areas_[quadrant]));
    }
}

void QuadrantWorkers::finishQuadrant(size_t quadrant, std::exception_ptr error) noexcept {
    // Stored before the count goes down, because the caller may read the errors as soon as it sees
    // 0.
    errors_[quadrant] = std::move(error);
    if (unfinished_.fetch_sub(1, std::memory_order_acq_rel) == 1) unfinished_.notify_one();
}

void QuadrantWorkers::run(const KorvoDngRect& bounds, const QuadrantTask& task) {
    const auto quadrants = quadrantsOf(bounds);
    task_ = &task;
    areas_ = quadrants;
    errors_ = {};
    // Set before the post, or a quick worker would count down a stale value. Relaxed order is
    // enough because the release on posts_ follows.
    unfinished_.store(kQuadrants, std::memory_order_relaxed);
    posts_.fetch_add(1, std::memory_order_release);
    if (started_) {
        posts_.notify_all();
    } else {
        // Posted before they start, so that they begin with it.
        started_ = true;
        for (size_t i = 0; i < kQuadrants; ++i) {
            Worker& worker = workers_[i];
            worker.owner = this;
            worker.quadrant = i;
            worker.hasThread = worker.thread.start(worker);
        }
    }
    // Comes after the post, so that these quadrants run while the workers do theirs.
    for (size_t i = 0; i < kQuadrants; ++i) {
        if (!workers_[i].hasThread) finishQuadrant(i, errorOf(task, quadrants[i]));
    }
    for (uint32_t left; (left = unfinished_.load(std::memory_order_acquire)) != 0;)
        unfinished_.wait(left, std::memory_order_acquire);
    task_ = nullptr;
    for (const std::exception_ptr& error : errors_) {
        if (error) std::rethrow_exception(error);
    }
}

void runQuadrants(const KorvoDngRect& bounds, const QuadrantTask& task) {
    // One task needs no hand-off: each thread runs its quadrant and ends.
    struct Job {
        void operator()() noexcept { error = errorOf(*task, area); }

        const QuadrantTask* task = nullptr;
        KorvoDngRect area;
        std::exception_ptr error;
    };
    const auto quadrants = quadrantsOf(bounds);
    std::array<Job, kQuadrants> jobs;
    std::array<Thread, kQuadrants> threads;
    for (size_t i = 0; i < kQuadrants; ++i) {
        jobs[i] = {&task, quadrants[i]};
        if (!threads[i].start(jobs[i])) jobs[i]();
    }
    // All threads must end before an error is rethrown, because they use the jobs on this stack
    // frame.
    for (Thread& thread : threads) thread.join();
    for (const Job& job : jobs) {
        if (job.error) std::rethrow_exception(job.error);
    }
}

void runQuadrants(const StageContext& context, const KorvoDngRect& bounds, const QuadrantTask& task) {
    if (context.workers) {
        context.workers->run(bounds, task);
    } else {
        runQuadrants(bounds, task);
    }
}

void runQuadrantsHere(const KorvoDngRect& bounds, const QuadrantTask& task) {
    // An exception leaves at once here, and the remaining quadrants are not run.
    for (const KorvoDngRect& quadrant : quadrantsOf(bounds)) task(quadrant);
}

}  // namespace korvo::dng

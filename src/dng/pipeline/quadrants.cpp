#include "dng/pipeline/quadrants.h"

#include <algorithm>

namespace korvo::dng {
namespace {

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
    const int32_t middleRow = bounds.bottom / 2;
    const int32_t middleCol = bounds.right / 2;
    return {{{0, 0, middleRow, middleCol},
             {0, middleCol, middleRow, bounds.right},
             {middleRow, 0, bounds.bottom, middleCol},
             {middleRow, middleCol, bounds.bottom, bounds.right}}};
}

QuadrantWorkers::~QuadrantWorkers() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    posted_.notify_all();
    for (Thread& thread : threads_) thread.join();
}

void QuadrantWorkers::start() {
    started_ = true;
    for (size_t i = 0; i < kQuadrants; ++i) {
        jobs_[i] = {this, i};
        hasThread_[i] = threads_[i].start(jobs_[i]);
    }
}

void QuadrantWorkers::work(size_t quadrant) noexcept {
    uint64_t done = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [&] { return ending_ || posts_ != done; });
        // No task is under way once the owner ends the workers.
        if (ending_) return;
        done = posts_;
        const QuadrantTask& task = *task_;
        const KorvoDngRect area = areas_[quadrant];
        lock.unlock();
        std::exception_ptr error = errorOf(task, area);
        lock.lock();
        errors_[quadrant] = std::move(error);
        if (--busy_ == 0) finished_.notify_one();
    }
}

void QuadrantWorkers::run(const KorvoDngRect& bounds, const QuadrantTask& task) {
    if (!started_) start();
    const auto quadrants = quadrantsOf(bounds);
    {
        const std::lock_guard lock(mutex_);
        task_ = &task;
        areas_ = quadrants;
        errors_ = {};
        busy_ = static_cast<size_t>(std::ranges::count(hasThread_, true));
        ++posts_;
    }
    posted_.notify_all();
    std::array<std::exception_ptr, kQuadrants> ownErrors;
    for (size_t i = 0; i < kQuadrants; ++i) {
        if (!hasThread_[i]) ownErrors[i] = errorOf(task, quadrants[i]);
    }
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return busy_ == 0; });
    task_ = nullptr;
    for (size_t i = 0; i < kQuadrants; ++i) {
        const std::exception_ptr& error = hasThread_[i] ? errors_[i] : ownErrors[i];
        if (error) std::rethrow_exception(error);
    }
}

void runQuadrants(const KorvoDngRect& bounds, const QuadrantTask& task) {
    QuadrantWorkers().run(bounds, task);
}

void runQuadrants(const StageContext& context, const KorvoDngRect& bounds, const QuadrantTask& task) {
    if (context.workers) {
        context.workers->run(bounds, task);
    } else {
        runQuadrants(bounds, task);
    }
}

void runQuadrantsHere(const KorvoDngRect& bounds, const QuadrantTask& task) {
    for (const KorvoDngRect& quadrant : quadrantsOf(bounds)) task(quadrant);
}

}  // namespace korvo::dng

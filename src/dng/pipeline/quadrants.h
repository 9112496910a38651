// How the pipeline uses threads: four of them, one for each quadrant of the image being written.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>

#include "dng/base/geometry.h"
#include "dng/pipeline/stage_context.h"
#include "foundation/threads.h"

namespace korvo::dng {

inline constexpr size_t kQuadrants = 4;

using QuadrantTask = std::function<void(const KorvoDngRect& quadrant)>;

// Top left, top right, bottom left, bottom right of an image at the origin. Some are empty if a side is 1.
std::array<KorvoDngRect, kQuadrants> quadrantsOf(const KorvoDngRect& bounds);

// Four threads, one for each quadrant, that take one task after another, so that a stage that makes many
// passes over its image starts them once and not once for each pass. They start with the first task and end
// when this goes out of scope. A quadrant whose thread cannot start runs on the caller's, for every task.
class QuadrantWorkers {
public:
    QuadrantWorkers() = default;
    QuadrantWorkers(const QuadrantWorkers&) = delete;
    QuadrantWorkers& operator=(const QuadrantWorkers&) = delete;
    ~QuadrantWorkers();

    // Calls `task` once for each quadrant, all at the same time, and waits for them. If any throws, the error
    // of the first such quadrant is rethrown here.
    void run(const KorvoDngRect& bounds, const QuadrantTask& task);

private:
    struct Job {
        void operator()() noexcept { workers->work(quadrant); }

        QuadrantWorkers* workers = nullptr;
        size_t quadrant = 0;
    };

    void start();
    void work(size_t quadrant) noexcept;

    std::mutex mutex_;
    std::condition_variable posted_;    // a new task, or the end
    std::condition_variable finished_;  // the last worker of a task is done with it
    // The current task, under the mutex.
    const QuadrantTask* task_ = nullptr;
    std::array<KorvoDngRect, kQuadrants> areas_{};
    std::array<std::exception_ptr, kQuadrants> errors_;
    uint64_t posts_ = 0;  // tasks handed out so far
    size_t busy_ = 0;     // workers yet to finish the current one
    bool ending_ = false;

    bool started_ = false;
    std::array<bool, kQuadrants> hasThread_{};
    std::array<Job, kQuadrants> jobs_;
    std::array<Thread, kQuadrants> threads_;
};

// Calls `task` on four threads of its own, as QuadrantWorkers::run() does.
void runQuadrants(const KorvoDngRect& bounds, const QuadrantTask& task);
// The same on the workers of the context, if it has them.
void runQuadrants(const StageContext& context, const KorvoDngRect& bounds, const QuadrantTask& task);

// The same, one quadrant after the other on the calling thread, for work too small to be worth a thread.
// The quadrants are those of runQuadrants(), so that the result is the same to the bit.
void runQuadrantsHere(const KorvoDngRect& bounds, const QuadrantTask& task);

}  // namespace korvo::dng

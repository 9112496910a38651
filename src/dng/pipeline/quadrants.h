// How the pipeline uses threads: four of them, one for each quadrant of the image being written.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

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
    struct Worker {
        void operator()() noexcept { owner->work(quadrant); }

        QuadrantWorkers* owner = nullptr;
        size_t quadrant = 0;
        bool hasThread = false;
        Thread thread;
    };

    void work(size_t quadrant) noexcept;
    void finishQuadrant(size_t quadrant, std::exception_ptr error) noexcept;

    // Written by run() before it posts a task, and read by the workers until they finish it.
    const QuadrantTask* task_ = nullptr;
    std::array<KorvoDngRect, kQuadrants> areas_{};
    std::array<std::exception_ptr, kQuadrants> errors_;
    bool ending_ = false;

    // The workers sleep on the count of tasks posted, and the caller on the quadrants of the current task
    // still running; each is woken only if it sleeps.
    std::atomic<uint32_t> posts_ = 0;  // and one more for the end
    std::atomic<uint32_t> unfinished_ = 0;
    bool started_ = false;
    std::array<Worker, kQuadrants> workers_;
};

// Calls `task` on four threads of its own, as QuadrantWorkers::run() does.
void runQuadrants(const KorvoDngRect& bounds, const QuadrantTask& task);
// The same on the workers of the context, if it has them.
void runQuadrants(const StageContext& context, const KorvoDngRect& bounds, const QuadrantTask& task);

// The same, one quadrant after the other on the calling thread, for work too small to be worth a thread.
// The quadrants are those of runQuadrants(), so that the result is the same to the bit.
void runQuadrantsHere(const KorvoDngRect& bounds, const QuadrantTask& task);

}  // namespace korvo::dng

// Runs a job as horizontal strips on a pool of workers that lives for one call.
//
// The runners return false, having done nothing, if the pool or the records cannot be had. The
// caller then does the job on its own thread.
#pragma once

#include <cstdint>

#include "foundation/owning.h"
#include "foundation/threads.h"

namespace korvo::imaging {

enum class Threads : bool { No, Yes };

constexpr int kWorkerCount = 4;
constexpr int kStripHeight = 32;

// Strips of one height, but for the last, which takes what is left.
struct StripLayout {
    int totalRows;
    int height;
    int count;

    // As many strips as fit best, and at least one.
    static StripLayout nearest(int totalRows, int height);

    int firstRow(int strip) const { return strip * height; }
    int rows(int strip) const { return strip + 1 < count ? height : totalRows - firstRow(strip); }
};

// The strip height of the scalers: the vertical reduction, doubled until it reaches kStripHeight.
int scalerStripHeight(int sourceHeight, int outputHeight);

// A strip's done flag publishes its output to the thread that waits for it.
void raiseDone(int32_t& flag);
void awaitDone(int32_t& flag);

// The records of one job and the workers that run `Task` on them. Destruction waits for every strip.
template <class Strip, class Task>
class StripCrew {
public:
    StripCrew(int count, Task task)
        : task_(task), jobs_(Buffer<Job>::uninitialized(count)), pool_(korvo_threadpool_init(kWorkerCount)) {}
    explicit operator bool() const { return jobs_ && pool_; }

    Strip& operator[](int index) { return jobs_[index].strip; }

    // Runs the strip on the calling thread if the pool has no room for it.
    void post(int index) {
        Job& job = jobs_[index];
        job.task = &task_;
        if (korvo_threadpool_add_task(pool_.get(), Job::run, &job, /*wait=*/0) != KORVO_POOL_POSTED) {
            Job::run(&job);
        }
    }

    void drain() { runPendingTasks(*pool_); }

private:
    // Gives every family's task the one signature that the pool can call.
    struct Job {
        Strip strip;
        const Task* task;

        static void run(void* self) {
            Job& job = *static_cast<Job*>(self);
            (*job.task)(&job.strip);
        }
    };

    Task task_;
    Buffer<Job> jobs_;
    PoolPtr pool_;  // last, so that the workers are joined before the records go
};

// Runs independent strips. `make(firstRow, rows)` returns a strip's record, and `meanwhile(crew)`
// is what the calling thread does once all are posted.
template <class Task, class Make, class Meanwhile>
bool runStrips(const StripLayout& layout, Task task, Make make, Meanwhile meanwhile) {
    StripCrew<decltype(make(0, 0)), Task> crew(layout.count, task);
    if (!crew) return false;
    for (int k = 0; k < layout.count; ++k) {
        crew[k] = make(layout.firstRow(k), layout.rows(k));
        crew.post(k);
    }
    meanwhile(crew);
    return true;
}

// The calling thread only waits.
template <class Task, class Make>
bool runStrips(const StripLayout& layout, Task task, Make make) {
    return runStrips(layout, task, make, [](auto&) {});
}

// The calling thread joins in as a fifth worker.
template <class Task, class Make>
bool runStripsAndDrain(const StripLayout& layout, Task task, Make make) {
    return runStrips(layout, task, make, [](auto& crew) { crew.drain(); });
}

// Runs strips that may share output rows with their neighbours, never two neighbours at once.
// `whole` describes the entire job; `split(strip)` shortens a record to one strip and returns a
// record of the rest. A job of fewer than two strips is left to the caller.
template <class Strip, class Task, class Split>
bool runOrderedStrips(int count, Task task, const Strip& whole, Split split) {
    if (count < 2) return false;
    StripCrew<Strip, Task> crew(count, task);
    if (!crew) return false;
    crew[0] = whole;
    for (int k = 1; k < count; ++k) crew[k] = split(crew[k - 1]);

    const int last = count - 1;
    for (int k = 0; k < last; k += 2) crew.post(k);
    for (int k = 1; k < last; k += 2) {
        awaitDone(crew[k - 1].done);
        if (k + 1 < last) awaitDone(crew[k + 1].done);
        crew.post(k);
    }
    awaitDone(crew[last - 1].done);
    crew.post(last);
    return true;
}

}  // namespace korvo::imaging

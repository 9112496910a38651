#include "dng/pipeline/quadrants.h"

#include <exception>
#include <thread>

namespace korvo::dng {

std::array<KorvoDngRect, 4> quadrantsOf(const KorvoDngRect& bounds) {
    const int32_t middleRow = bounds.bottom / 2;
    const int32_t middleCol = bounds.right / 2;
    return {{{0, 0, middleRow, middleCol},
             {0, middleCol, middleRow, bounds.right},
             {middleRow, 0, bounds.bottom, middleCol},
             {middleRow, middleCol, bounds.bottom, bounds.right}}};
}

void runQuadrants(const KorvoDngRect& bounds, const std::function<void(const KorvoDngRect&)>& task) {
    const auto quadrants = quadrantsOf(bounds);
    std::array<std::exception_ptr, quadrants.size()> errors;
    const auto run = [&](size_t index) noexcept {
        try {
            task(quadrants[index]);
        } catch (...) {
            errors[index] = std::current_exception();
        }
    };

    std::array<std::thread, quadrants.size()> threads;
    for (size_t index = 0; index < threads.size(); ++index) {
        try {
            threads[index] = std::thread(run, index);
        } catch (const std::exception&) {
            run(index);
        }
    }
    for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
    }
    for (const std::exception_ptr& error : errors) {
        if (error) std::rethrow_exception(error);
    }
}

}  // namespace korvo::dng

/*
 * Opens a pass over a handle's source and moves it to the handle's image, returning null if either
 * step fails.
 */
#include "jpeg/decoder/drivers/open_pass.h"

#include "foundation/error.h"
#include "foundation/log.h"
#include "foundation/owning.h"

namespace korvo {

std::unique_ptr<Pass> openPass(DecInfo& info, const char* operation, int noMemoryPoint, int seekPoint) {
    auto pass = tryMake<Pass>(*info.source);
    // A pass that was made but tests false is also reported as out of memory.
    if (!pass || !*pass) {
        setError(KORVO_ERROR_OUT_OF_MEMORY);
        return failAt(operation, noMemoryPoint, nullptr);
    }
    if (!pass->cursor().seek(info.jpegOffset)) return failAt(operation, seekPoint, nullptr);
    return pass;
}

}  // namespace korvo

#pragma once

#include "dng/base/error.h"

namespace korvo::test {

// The code of the DNG error that `operation` raises, or KORVO_DNG_OK.
template <class Operation>
int errorOf(Operation operation) {
    return dng::resultOrErrorCode([&] {
        operation();
        return KORVO_DNG_OK;
    });
}

}  // namespace korvo::test

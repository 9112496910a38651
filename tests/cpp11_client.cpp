// The public headers serve a C++11 caller, and what only C++ sees of them links.
#include <korvo/korvo.h>

int main() {
    const int cancelled = korvo::dng::cancelDecoding_for_RD(nullptr);
    return cancelled == KORVO_DNG_OK ? 1 : 0;
}

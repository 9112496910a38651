/*
 * Prints text byte by byte, with `column` counting the characters on the current line and 0
 * meaning that no line is open.
 */
#include "dng/metadata/xmp_printer.h"

#include <cstdio>

namespace korvo::dng {

void printXMP(KorvoDngStream& stream, uint32_t size) {
    constexpr int kWrapColumn = 128;
    int column = 0;
    const auto startLine = [&] { column = std::printf("XMP: "); };
    const auto endLine = [&] {
        std::putchar('\n');
        column = 0;
    };
    for (uint32_t i = 0; i < size; ++i) {
        const uint8_t byte = stream.get_UINT8();
        if (byte == 0) break;
        if (column == 0) startLine();
        if (byte == '\r' || byte == '\n') {
            endLine();
            continue;
        }
        if (column >= kWrapColumn) {
            endLine();
            startLine();
        }
        // printf returns the characters written, so an octal escape counts as 4 and a line can
        // reach 131.
        column += byte >= ' ' && byte <= '~' ? std::printf("%c", byte) : std::printf("\\%03o", byte);
    }
    if (column != 0) endLine();
}

}  // namespace korvo::dng

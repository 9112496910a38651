// The canvas of an animation: the picture, at the fitted size, that the next frame is composed over.
#pragma once

#include <korvo/gif.h>

namespace korvo::formats::gif {

// Marks a pixel that nothing has painted. It reaches the output as 0.
inline constexpr uint32_t kUnpainted = 0xFFFFFFFF;

// What an opaque frame leaves behind when it restores the background.
inline constexpr uint32_t kClearWhite = 0x00FFFFFF;

bool createCanvas(GIFDecoderInfo& state, uint32_t fill);

// Copies a row, if the canvas has it, to the same row of the output that starts at `out`.
void showCanvasRow(const GIFDecoderInfo& state, uint32_t row, uint8_t* out);

// Composes the line buffer, as the current row, into the state's output, and disposes of it in the canvas.
void composeCurrentRow(GIFDecoderInfo& state);

}  // namespace korvo::formats::gif

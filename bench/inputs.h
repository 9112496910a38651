// The pictures that the benchmarks share, made from Debian's mate-backgrounds once and kept in the build
// folder.
#pragma once

#include <memory>

#include "support/picture.h"

namespace korvo::bench {

using test::Bytes;

// Copyable, so that a Work can hold it.
using SharedBytes = std::shared_ptr<Bytes>;

inline SharedBytes share(Bytes bytes) { return std::make_shared<Bytes>(std::move(bytes)); }

enum class Scene {
    Photo,  // dense detail
    Smooth  // soft gradients, so that nothing is tuned to one picture
};

inline constexpr int kWidth = 4000;
inline constexpr int kHeight = 3000;

// The scene in RGB.
test::Picture picture(Scene scene);

// What a command makes of the scene as a PPM file: `coded(Scene::Photo, "pnmtopng")`.
SharedBytes coded(Scene scene, const std::string& command);

// At quality 90, with further options for cjpeg.
inline SharedBytes jpeg(Scene scene, const std::string& options = "") {
    return coded(scene, "cjpeg -quality 90 " + options);
}

}  // namespace korvo::bench

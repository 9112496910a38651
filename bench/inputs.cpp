/*
 * Makes the benchmarks' inputs by running shell pipelines, and keeps each pipeline's output in a
 * file, so that later calls and later processes read it back. A coded input is the scene's own
 * command with one more stage piped after it.
 */
#include "inputs.h"

#include <filesystem>
#include <functional>

namespace korvo::bench {
namespace {

std::string sceneCommand(Scene scene) {
    const std::string folder = "/usr/share/backgrounds/mate/";
    const std::string size = std::to_string(kWidth) + " " + std::to_string(kHeight);
    // The cut ends at column 4800 and row 3080, inside the 5640 x 3172 photo.
    if (scene == Scene::Photo)
        return "djpeg " + folder + "abstract/Elephants_5640x3172.jpg | pamcut 800 80 " + size;
    return "djpeg " + folder + "nature/Storm.jpg | pamscale -xyfill " + size + " | pamcut 0 0 " + size;
}

Bytes cachedOutput(const std::string& command) {
    const std::filesystem::path folder = KORVO_BENCH_INPUT_DIR;
    // The name comes from the command's text, so an edited command gets a new file, but a changed
    // tool or source picture does not.
    const std::filesystem::path path = folder / std::to_string(std::hash<std::string>()(command));
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(folder);
        test::writeFile(path, test::run(command));
    }
    return test::readFile(path);
}

}  // namespace

test::Picture picture(Scene scene) { return test::fromPnm(cachedOutput(sceneCommand(scene))); }

SharedBytes coded(Scene scene, const std::string& command) {
    return share(cachedOutput(sceneCommand(scene) + " | " + command));
}

}  // namespace korvo::bench

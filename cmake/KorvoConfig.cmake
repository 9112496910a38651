# find_package(Korvo) gives the target Korvo::Korvo.
include(CMakeFindDependencyMacro)
find_dependency(PNG 1.6)
include(${CMAKE_CURRENT_LIST_DIR}/KorvoTargets.cmake)

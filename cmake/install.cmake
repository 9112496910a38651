# What `cmake --install` gives: the library, its headers, a CMake package and a pkg-config file. java/ and
# platform/host/ add the jars.
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Korvo)

set_target_properties(KorvoCodecVX PROPERTIES EXPORT_NAME Korvo)
install(TARGETS KorvoCodecVX EXPORT KorvoTargets INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/korvo TYPE INCLUDE)

install(EXPORT KorvoTargets NAMESPACE Korvo:: DESTINATION ${package_dir})
write_basic_package_version_file(KorvoConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/KorvoConfig.cmake ${PROJECT_BINARY_DIR}/KorvoConfigVersion.cmake DESTINATION ${package_dir})

# The file finds the prefix from its own place, so an installed tree may be moved.
file(RELATIVE_PATH pkgconfig_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(cmake/korvo.pc.in korvo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

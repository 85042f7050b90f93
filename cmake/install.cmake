# What `cmake --install` gives: the library, its headers, a CMake package and a pkg-config file.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/zem)

install(TARGETS zem EXPORT zem INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/zem TYPE INCLUDE)

install(EXPORT zem NAMESPACE zem:: FILE zem-config.cmake DESTINATION ${package_folder})
write_basic_package_version_file(zem-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zem-config-version.cmake DESTINATION ${package_folder})

# Its paths are relative to the file itself, so that it stays true under any --prefix.
file(RELATIVE_PATH includes_from_pc ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
file(GENERATE OUTPUT zem.pc CONTENT "libdir=\${pcfiledir}/..
includedir=\${pcfiledir}/${includes_from_pc}

Name: zem
Description: Live video, audio and metadata over a local network
Version: ${PROJECT_VERSION}
Libs: -L\${libdir} -l$<TARGET_LINKER_FILE_BASE_NAME:zem>
Cflags: -I\${includedir}
")
install(FILES ${PROJECT_BINARY_DIR}/zem.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

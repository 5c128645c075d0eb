# What `cmake --install` puts under the prefix: the headers in their source
# folders under include/mox (they include each other from the source root),
# libmox.so, and the CMake package through which a program outside the tree
# finds it:
#
#   find_package(mox 0.1 REQUIRED)
#   target_link_libraries(app PRIVATE mox::mox)
include(CMakePackageConfigHelpers)

set(MOX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/mox)

foreach(dir ${MOX_SOURCE_DIRS})
  file(GLOB dir_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  if(dir_headers)
    install(FILES ${dir_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mox/${dir})
  endif()
endforeach()

# A library built with a sanitizer needs every program linked against it to
# load the same sanitizer runtime first, so the installed target carries the
# build's -fsanitize link options (of whichever sanitizer the build chose).
get_directory_property(MOX_DIRECTORY_LINK_OPTIONS LINK_OPTIONS)
set(MOX_SANITIZER_LINK_OPTIONS ${MOX_DIRECTORY_LINK_OPTIONS})
list(FILTER MOX_SANITIZER_LINK_OPTIONS INCLUDE REGEX "^-fsanitize")
foreach(option ${MOX_SANITIZER_LINK_OPTIONS})
  target_link_options(mox INTERFACE $<INSTALL_INTERFACE:${option}>)
endforeach()

install(TARGETS mox EXPORT moxTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT moxTargets NAMESPACE mox:: DESTINATION ${MOX_INSTALL_CMAKEDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/moxConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/moxConfig.cmake
                              INSTALL_DESTINATION ${MOX_INSTALL_CMAKEDIR})
# Before 1.0 a minor version may change the interface: a request for 0.1
# accepts 0.1.x only.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/moxConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/moxConfig.cmake ${PROJECT_BINARY_DIR}/moxConfigVersion.cmake
        DESTINATION ${MOX_INSTALL_CMAKEDIR})

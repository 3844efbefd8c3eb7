# Install rules of the core library: headers, library, CMake package files,
# pkg-config file and the user documentation, all in the component
# "objecttext" so that `cmake --install --component objecttext` takes the core
# alone.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(OBJECTTEXT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/objecttext)

install(TARGETS objecttext EXPORT objecttextTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT objecttext
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT objecttext
          NAMELINK_COMPONENT objecttext
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT objecttext
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT objecttext)
install(EXPORT objecttextTargets
  NAMESPACE objecttext::
  DESTINATION ${OBJECTTEXT_CMAKE_DIR}
  COMPONENT objecttext)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/objecttextConfig.cmake.in
  ${PROJECT_BINARY_DIR}/objecttextConfig.cmake
  INSTALL_DESTINATION ${OBJECTTEXT_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/objecttextConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/objecttextConfig.cmake
              ${PROJECT_BINARY_DIR}/objecttextConfigVersion.cmake
  DESTINATION ${OBJECTTEXT_CMAKE_DIR}
  COMPONENT objecttext)

# pkg-config. The prefix is found from where the file lies, so the file is
# right for whatever prefix `cmake --install --prefix` is given. A static
# library leaves the thread library to the program's link; it goes into Libs,
# not Libs.private, because only the static library is installed and
# `pkg-config --libs` without --static must still link.
if(BUILD_SHARED_LIBS)
  set(OBJECTTEXT_PC_CFLAGS " -DOBJECTTEXT_SHARED")
  set(OBJECTTEXT_PC_LIBS "")
else()
  set(OBJECTTEXT_PC_CFLAGS "")
  set(OBJECTTEXT_PC_LIBS " -pthread")
endif()
set(OBJECTTEXT_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${OBJECTTEXT_PC_DIR}")
  set(OBJECTTEXT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  # One ".." per folder between the prefix and the pkg-config folder.
  set(OBJECTTEXT_PC_PREFIX "\${pcfiledir}")
  string(REPLACE "/" ";" pc_parts "${OBJECTTEXT_PC_DIR}")
  foreach(part IN LISTS pc_parts)
    if(part)
      string(APPEND OBJECTTEXT_PC_PREFIX "/..")
    endif()
  endforeach()
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(OBJECTTEXT_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(OBJECTTEXT_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/objecttext.pc.in
               ${PROJECT_BINARY_DIR}/objecttext.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/objecttext.pc
  DESTINATION ${OBJECTTEXT_PC_DIR}
  COMPONENT objecttext)

install(FILES ${PROJECT_SOURCE_DIR}/docs/library.md ${PROJECT_SOURCE_DIR}/docs/format.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT objecttext)

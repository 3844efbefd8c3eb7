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

# pkg-config: a static library needs the thread library at link time too.
if(BUILD_SHARED_LIBS)
  set(OBJECTTEXT_PC_CFLAGS "-DOBJECTTEXT_SHARED")
  set(OBJECTTEXT_PC_LIBS_PRIVATE "")
else()
  set(OBJECTTEXT_PC_CFLAGS "")
  set(OBJECTTEXT_PC_LIBS_PRIVATE "-pthread")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(OBJECTTEXT_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(OBJECTTEXT_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(OBJECTTEXT_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(OBJECTTEXT_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/objecttext.pc.in
               ${PROJECT_BINARY_DIR}/objecttext.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/objecttext.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT objecttext)

foreach(doc library.md format.md)
  if(EXISTS ${PROJECT_SOURCE_DIR}/docs/${doc})
    install(FILES ${PROJECT_SOURCE_DIR}/docs/${doc}
      DESTINATION ${CMAKE_INSTALL_DOCDIR}
      COMPONENT objecttext)
  endif()
endforeach()

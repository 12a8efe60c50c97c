# The library, its headers, and the package that find_package(VelCmn) finds.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/VelCmn)
install(TARGETS VelCmn EXPORT VelCmn INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velcmn)
install(DIRECTORY src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velcmn FILES_MATCHING PATTERN *.h)
# Every dependency is private, so the exported target is the whole configuration.
install(EXPORT VelCmn NAMESPACE VelCmn:: FILE VelCmnConfig.cmake DESTINATION ${package_folder})
write_basic_package_version_file(VelCmnConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VelCmnConfigVersion.cmake DESTINATION ${package_folder})

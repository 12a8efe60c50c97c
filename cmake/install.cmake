# The library, its public headers, and the package that find_package(VelCmn) finds.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

# An interface that changes its layout gets a new minor version, so that is what a program is bound to.
set_target_properties(VelCmn PROPERTIES VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})

# The headers that a host includes, from src/. The headers that they include are installed with them, and no others:
# the rest are the library's own.
set(VELTO_PUBLIC_HEADERS
    library.h
    platform/crypto.h platform/encoding.h platform/exception.h platform/file.h platform/file_system.h platform/markup.h
    platform/database/ado_connection.h platform/database/connection_text.h
    foundation/*.h
    model/*.h
    script/script_error.h script/token_run_value.h script/velto_language.h
    routing/condition.h routing/filtre.h
    screens/dom_element.h screens/ecran.h screens/element.h screens/generation_settings.h screens/screen_group.h
    questionnaire/check_result.h questionnaire/questionnaire.h questionnaire/update_questionnaire.h
    interview-script/masque_*language*.h
    interview/masque_saisie.h interview/masque_saisie_error_storing.h
    quota/quota.h quota/tree_walk.h
    web-pages/internet_options.h web-pages/internet_page_state.h web-pages/masque_ajax_impact.h
    web-server/http_*.h web-server/isapi_parameter.h web-server/locked_masque_virtual_ptr.h web-server/server_codes.h
    design-packages/*.h
    storage/db_structure_ado.h storage/db_structure_odbc.h storage/db_structure_virtual.h
    storage/single/db_structure_single.h storage/portal/db_structure_portal.h
    merge/merge_questionnaire.h merge/merge_questionnaire_interactive.h)

set(header_folder ${CMAKE_INSTALL_INCLUDEDIR}/velto)
install(TARGETS VelCmn EXPORT VelCmn INCLUDES DESTINATION ${header_folder})
install(CODE "
    set(SOURCE [[${PROJECT_SOURCE_DIR}/src]])
    set(ENTRIES [[${VELTO_PUBLIC_HEADERS}]])
    set(DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${header_folder}\")
    include([[${PROJECT_SOURCE_DIR}/cmake/install_headers.cmake]])")

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/VelCmn)
# Every dependency is private, so the exported target is the whole configuration.
install(EXPORT VelCmn NAMESPACE VelCmn:: FILE VelCmnConfig.cmake DESTINATION ${package_folder})
write_basic_package_version_file(VelCmnConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VelCmnConfigVersion.cmake DESTINATION ${package_folder})

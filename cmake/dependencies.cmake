# Third-party libraries. All are private to the library: no public header includes one.

find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED COMPONENTS locale)
find_package(PkgConfig REQUIRED)
pkg_check_modules(Packages REQUIRED IMPORTED_TARGET
    fontconfig freetype2 icu-i18n icu-uc libcrypto libcurl minizip odbc pugixml sqlite3 yajl zlib)

add_library(velto-dependencies INTERFACE)
target_link_libraries(velto-dependencies INTERFACE Boost::locale PkgConfig::Packages Threads::Threads)

# Dependencies of the MinGW-w64 cross build. Debian ships these libraries for Linux only, so they are
# built here from the sources that scripts/mingw-deps unpacks from Debian's source packages
# (VORNIC_MINGW_DEPS_DIR); zlib is Debian's libz-mingw-w64-dev; JSON, fmt and spdlog are used header-only
# from their Debian packages; googletest is built from Debian's /usr/src/googletest. The targets carry
# the same names as the Linux build's, so the rest of the build does not know the difference.
enable_language(C)
set(CMAKE_C_STANDARD 11)
if(CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

set(VORNIC_MINGW_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/mingw-deps" CACHE PATH
    "Sources unpacked by scripts/mingw-deps (SQLite amalgamation, libspng, libdeflate)")
foreach(needed sqlite3/sqlite3.c spng/spng.c libdeflate/libdeflate.h)
  if(NOT EXISTS ${VORNIC_MINGW_DEPS_DIR}/${needed})
    message(FATAL_ERROR "${VORNIC_MINGW_DEPS_DIR}/${needed} is missing: run scripts/mingw-deps first")
  endif()
endforeach()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
# Static zlib: the programs carry it instead of needing zlib1.dll beside them.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# Third-party C code: built with its own defaults and without our warning flags.
add_library(vornic_dep_sqlite3 STATIC ${VORNIC_MINGW_DEPS_DIR}/sqlite3/sqlite3.c)
target_include_directories(vornic_dep_sqlite3 SYSTEM PUBLIC ${VORNIC_MINGW_DEPS_DIR}/sqlite3)
target_compile_definitions(vornic_dep_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0)
add_library(SQLite::SQLite3 ALIAS vornic_dep_sqlite3)

add_library(vornic_dep_spng STATIC ${VORNIC_MINGW_DEPS_DIR}/spng/spng.c)
target_include_directories(vornic_dep_spng SYSTEM PUBLIC ${VORNIC_MINGW_DEPS_DIR}/spng)
target_compile_definitions(vornic_dep_spng PUBLIC SPNG_STATIC)
target_link_libraries(vornic_dep_spng PRIVATE ZLIB::ZLIB)
add_library(PkgConfig::SPNG ALIAS vornic_dep_spng)

file(GLOB VORNIC_DEFLATE_SOURCES ${VORNIC_MINGW_DEPS_DIR}/libdeflate/lib/*.c
     ${VORNIC_MINGW_DEPS_DIR}/libdeflate/lib/x86/*.c)
add_library(vornic_dep_deflate STATIC ${VORNIC_DEFLATE_SOURCES})
target_include_directories(vornic_dep_deflate SYSTEM PUBLIC ${VORNIC_MINGW_DEPS_DIR}/libdeflate)
add_library(PkgConfig::DEFLATE ALIAS vornic_dep_deflate)

# Header-only libraries: only their own folders of /usr/include are exposed, never the host's C headers.
set(VORNIC_MINGW_HEADERS ${CMAKE_BINARY_DIR}/mingw-headers)
file(MAKE_DIRECTORY ${VORNIC_MINGW_HEADERS})
foreach(dir nlohmann fmt spdlog)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the Debian packages of scripts/deps/debian-run.txt and debian-test.txt (scripts/setup)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${VORNIC_MINGW_HEADERS}/${dir} SYMBOLIC)
endforeach()

add_library(vornic_dep_json INTERFACE)
target_include_directories(vornic_dep_json SYSTEM INTERFACE ${VORNIC_MINGW_HEADERS})
add_library(nlohmann_json::nlohmann_json ALIAS vornic_dep_json)

add_library(vornic_dep_fmt INTERFACE)
target_include_directories(vornic_dep_fmt SYSTEM INTERFACE ${VORNIC_MINGW_HEADERS})
target_compile_definitions(vornic_dep_fmt INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS vornic_dep_fmt)

# Debian's spdlog headers are configured for an external fmt; without SPDLOG_COMPILED_LIB they are
# header-only.
add_library(vornic_dep_spdlog INTERFACE)
target_link_libraries(vornic_dep_spdlog INTERFACE vornic_dep_fmt)
add_library(spdlog::spdlog ALIAS vornic_dep_spdlog)

if(VORNIC_BUILD_TESTS)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

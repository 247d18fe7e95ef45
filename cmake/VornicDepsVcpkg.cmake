# Dependencies of the Windows build with MSVC: the packages of vcpkg.json, installed by vcpkg in manifest
# mode (configure with -DCMAKE_TOOLCHAIN_FILE=<vcpkg>/scripts/buildsystems/vcpkg.cmake). Qt comes from its
# own installer (CMAKE_PREFIX_PATH). The targets carry the names of the Linux build's, so the rest of the
# build does not know the difference.
if(NOT DEFINED VCPKG_INSTALLED_DIR AND NOT DEFINED ENV{VCPKG_ROOT})
  message(WARNING "the MSVC build takes its libraries from vcpkg: configure with "
                  "-DCMAKE_TOOLCHAIN_FILE=<vcpkg>/scripts/buildsystems/vcpkg.cmake (see README)")
endif()
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.10 CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SPNG CONFIG REQUIRED)
find_package(libdeflate CONFIG REQUIRED)

# vcpkg builds libspng and libdeflate static or shared by its triplet; one name for either.
add_library(vornic_dep_spng INTERFACE)
target_link_libraries(vornic_dep_spng INTERFACE $<IF:$<TARGET_EXISTS:spng::spng>,spng::spng,spng::spng_static>)
add_library(PkgConfig::SPNG ALIAS vornic_dep_spng)
add_library(vornic_dep_deflate INTERFACE)
target_link_libraries(vornic_dep_deflate INTERFACE
  $<IF:$<TARGET_EXISTS:libdeflate::libdeflate_shared>,libdeflate::libdeflate_shared,libdeflate::libdeflate_static>)
add_library(PkgConfig::DEFLATE ALIAS vornic_dep_deflate)

# The sources are UTF-8 (string literals in other scripts); standard conformance; __cplusplus tells the truth.
add_compile_options(/utf-8 /permissive- /Zc:__cplusplus)

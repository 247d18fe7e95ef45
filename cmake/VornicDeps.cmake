# On Linux every dependency comes from Debian packages (see scripts/deps/debian-run.txt and debian-test.txt). On Windows, MSVC
# takes the vcpkg packages of vcpkg.json and MinGW (the cross build here) builds Debian's sources.
if(WIN32 AND MSVC)
  include(VornicDepsVcpkg)
elseif(WIN32)
  include(VornicDepsMingw)
else()
  find_package(Threads REQUIRED)
  find_package(PkgConfig REQUIRED)
  find_package(SQLite3 REQUIRED)
  find_package(nlohmann_json 3.10 REQUIRED)
  find_package(fmt REQUIRED)
  find_package(spdlog REQUIRED)
  find_package(ZLIB REQUIRED)
  pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
  pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
endif()

function(vornic_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  endif()
endfunction()

# The icon, version information and manifest of the Windows executables.
if(WIN32)
  include(VornicWinResources)
endif()

option(VORNIC_LIBFUZZER "Build fuzz targets as libFuzzer binaries (clang)" OFF)
if(VORNIC_LIBFUZZER)
  # clang 19 or newer: libstdc++ 12 offers <expected> only to compilers that report the C++20 concepts
  # level (__cpp_concepts 202002), which clang reports from version 19 on.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The Windows resources of an executable: the program's icon (assets/icons/vornic.ico), version
# information from the project's version, and the manifest of resources/win (the Windows versions it
# was made for, per-monitor DPI awareness, UTF-8 as the active code page, long paths, no elevation).
# MinGW compiles both with windres (CMake's RC language); with MSVC, rc compiles the icon and version and
# the linker embeds the manifest given as a source file (a manifest resource of our own would clash with
# the one it writes).
#   vornic_win_resources(TARGET "Description shown in the file's properties")
enable_language(RC)

function(vornic_win_resources target description)
  set(VORNIC_RC_NAME ${target})
  set(VORNIC_RC_DESCRIPTION "${description}")
  set(VORNIC_RC_ICON ${CMAKE_SOURCE_DIR}/assets/icons/vornic.ico)
  set(VORNIC_RC_COPYRIGHT "Copyright (c) 2026 Vornic developers, MIT License")
  set(_v ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} 0)
  list(JOIN _v "," VORNIC_RC_VERSION_COMMAS)
  list(JOIN _v "." VORNIC_RC_VERSION4)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(VORNIC_RC_MANIFEST ${_dir}/${target}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/resources/win/vornic.manifest.in ${VORNIC_RC_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/resources/win/vornic.rc.in ${_dir}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${_dir}/${target}.rc)
  # The resource compiler does not see that the .rc names these files.
  set_source_files_properties(${_dir}/${target}.rc PROPERTIES OBJECT_DEPENDS "${VORNIC_RC_ICON};${VORNIC_RC_MANIFEST}")
  if(MSVC)
    target_sources(${target} PRIVATE ${VORNIC_RC_MANIFEST})
  else()
    configure_file(${CMAKE_SOURCE_DIR}/resources/win/vornic_manifest.rc.in ${_dir}/${target}_manifest.rc @ONLY)
    target_sources(${target} PRIVATE ${_dir}/${target}_manifest.rc)
    set_source_files_properties(${_dir}/${target}_manifest.rc PROPERTIES OBJECT_DEPENDS ${VORNIC_RC_MANIFEST})
  endif()
endfunction()

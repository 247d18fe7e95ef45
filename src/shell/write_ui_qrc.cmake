# Writes a Qt resource file listing every file of the built pages under the prefix /ui.
# Inputs: DIST_DIR (the page build's output folder), QRC (the file to write).
if(NOT EXISTS ${DIST_DIR}/popup.html)
  message(FATAL_ERROR "no built pages in ${DIST_DIR}: build the target vornic_ui_dist first")
endif()
file(GLOB_RECURSE _files RELATIVE ${DIST_DIR} ${DIST_DIR}/*)
list(SORT _files)
set(_text "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/ui\">\n")
foreach(f ${_files})
  string(APPEND _text "  <file alias=\"${f}\">${DIST_DIR}/${f}</file>\n")
endforeach()
string(APPEND _text "</qresource>\n</RCC>\n")
file(WRITE ${QRC} "${_text}")

# The Node.js that builds and tests the pages and runs the end-to-end journeys. When the system's node
# is too old for the pages' build tool, scripts/setup puts a newer one into .tools/node; that one wins,
# and its folder leads PATH for npm and what npm starts (their scripts find `node` through PATH).
#   VORNIC_NODE, VORNIC_NPM   the programs (empty when absent)
#   VORNIC_NODE_ENV           a command prefix that runs a command with that PATH (empty for the system's)
#   vornic_node_tests(...)    gives the named tests that PATH
set(_vornic_node_bin ${PROJECT_SOURCE_DIR}/.tools/node/bin)
if(EXISTS ${_vornic_node_bin}/node)
  set(VORNIC_NODE ${_vornic_node_bin}/node CACHE FILEPATH "Node.js of the pages and the journeys" FORCE)
  set(VORNIC_NODE_ENV ${CMAKE_COMMAND} -E env --modify PATH=path_list_prepend:${_vornic_node_bin})
else()
  if(VORNIC_NODE STREQUAL "${_vornic_node_bin}/node")
    unset(VORNIC_NODE CACHE)
  endif()
  find_program(VORNIC_NODE node)
  set(VORNIC_NODE_ENV "")
endif()
find_program(VORNIC_NPM npm)

function(vornic_node_tests)
  if(VORNIC_NODE STREQUAL "${PROJECT_SOURCE_DIR}/.tools/node/bin/node")
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                                              "PATH=path_list_prepend:${PROJECT_SOURCE_DIR}/.tools/node/bin")
  endif()
endfunction()

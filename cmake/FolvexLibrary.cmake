# folvex_library(NAME SOURCES...): the static library of the folder whose CMakeLists.txt
# calls it. One folder is one library: the folder's files and those of its subfolders
# that have no CMakeLists.txt of their own. Headers are included by their path from the
# repository root ("jobs/JobCommands.h"); scripts/check-includes holds each file to the
# headers of its own library and of the libraries that library links.
function(folvex_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

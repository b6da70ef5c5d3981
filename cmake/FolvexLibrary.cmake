# The standard headers the product's files use most, compiled once as a precompiled
# header (by folvex_product_pch) that every product library reuses.
set(FOLVEX_PRODUCT_PCH_HEADERS
  <algorithm> <atomic> <cerrno> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <map> <memory> <mutex> <optional> <set> <sstream> <stdexcept> <string> <string_view>
  <system_error> <thread> <utility> <vector>
  <fcntl.h> <sys/stat.h> <unistd.h>)
file(WRITE ${CMAKE_BINARY_DIR}/product_pch/ProductPch.cpp "// Compiles the product's precompiled header.\n")
add_library(folvex_product_pch OBJECT ${CMAKE_BINARY_DIR}/product_pch/ProductPch.cpp)
target_precompile_headers(folvex_product_pch PRIVATE ${FOLVEX_PRODUCT_PCH_HEADERS})

# folvex_library(NAME [NO_PRECOMPILED_HEADER] SOURCES...): the static library of the folder whose CMakeLists.txt
# calls it. One folder is one library: the folder's files and those of its subfolders
# that have no CMakeLists.txt of their own. Headers are included by their path from the
# repository root ("jobs/JobCommands.h"), and only those of the library itself and of the
# libraries it links are found (folvex_headers below).
# The library is compiled in batches of up to eight files as one unit (CMake's unity
# build), and with the product's precompiled header: the headers and templates its files
# share are compiled once a batch, the standard headers once for all. Two files of one
# library therefore share a unit: helpers in their unnamed namespaces must not have the
# same name. A library whose compile definitions change the standard headers
# (_FILE_OFFSET_BITS) cannot reuse the header and says NO_PRECOMPILED_HEADER: a header
# of its own costs about as much to compile (7 s) as it saves in a few batches.
function(folvex_library name)
  cmake_parse_arguments(L "NO_PRECOMPILED_HEADER" "" "" ${ARGN})
  add_library(${name} STATIC ${L_UNPARSED_ARGUMENTS})
  folvex_headers(${name} PUBLIC)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(NOT L_NO_PRECOMPILED_HEADER)
    target_precompile_headers(${name} REUSE_FROM folvex_product_pch)
  endif()
endfunction()

# folvex_headers(TARGET PUBLIC|PRIVATE): puts the headers of the calling folder, and only
# those, on TARGET's include path under their path from the repository root. The build
# folder gets include/TARGET/FOLDER/ holding a link to each header of the folder and to
# each subfolder without a CMakeLists.txt (a subfolder with one is a library of its own
# and exports its headers itself). A file therefore finds a header only when its target
# links the header's library: the compiler enforces what scripts/check-includes checks.
# A header added to the folder is linked when CMake runs again, which the build starts
# by itself (CONFIGURE_DEPENDS).
function(folvex_headers target scope)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  # Removes the links, never what they point to.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(entry IN LISTS entries)
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${entry})
    if(IS_DIRECTORY ${path})
      if(NOT EXISTS ${path}/CMakeLists.txt)
        file(CREATE_LINK ${path} ${root}/${folder}/${entry} SYMBOLIC)
      endif()
    elseif(entry MATCHES "\\.h$")
      file(CREATE_LINK ${path} ${root}/${folder}/${entry} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# folvex_folder_include(FOLDER...): each whole FOLDER of the repository (tests/, bench/)
# on the include path of every target of the calling folder and those below it, as
# "FOLDER/...", and nothing beside it.
function(folvex_folder_include)
  foreach(folder IN LISTS ARGN)
    set(root ${CMAKE_BINARY_DIR}/include/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    include_directories(${root})
  endforeach()
endfunction()

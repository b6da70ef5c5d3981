# folvex_library(NAME SOURCES...): the static library of the folder whose CMakeLists.txt
# calls it. One folder is one library: the folder's files and those of its subfolders
# that have no CMakeLists.txt of their own. Headers are included by their path from the
# repository root ("jobs/JobCommands.h"), and only those of the library itself and of the
# libraries it links are found (folvex_headers below).
# The library compiles its files in batches of up to eight as one unit (CMake's unity
# build): the headers and templates they share are compiled once a batch, which takes
# the product's compile time to about half. Two files of one library therefore share
# a unit: helpers in their unnamed namespaces must not have the same name, and a class
# with linkage may not hold a member whose type is in the unnamed namespace
# (-Wsubobject-linkage). No precompiled header: on top of the batches it saved under a
# second a batch, and with it g++ 12 warned falsely (array-bounds) inside std::string.
function(folvex_library name)
  add_library(${name} STATIC ${ARGN})
  folvex_headers(${name} PUBLIC)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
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

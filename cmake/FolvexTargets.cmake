# folvex_targets_below(DIR OUT [SKIP REGEX] [TYPES TYPE...]): every target of the TYPES
# (default STATIC_LIBRARY and EXECUTABLE) defined in DIR and the folders below it, leaving
# out the folders whose full path matches REGEX.
# The checks that must see every library without naming it (the one-definition check,
# the library map of scripts/check-includes, the tests' build settings) walk with it.
function(folvex_targets_below dir out)
  cmake_parse_arguments(T "" "SKIP" "TYPES" ${ARGN})
  if(NOT T_TYPES)
    set(T_TYPES STATIC_LIBRARY EXECUTABLE)
  endif()
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type IN_LIST T_TYPES)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    if(NOT T_SKIP OR NOT subdir MATCHES "${T_SKIP}")
      folvex_targets_below(${subdir} below SKIP "${T_SKIP}" TYPES ${T_TYPES})
      list(APPEND found ${below})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

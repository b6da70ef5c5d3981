# Writes folvex-libraries.txt in the build folder for scripts/check-includes: one line
# per static library and program of the product (tests/ and bench/ left out),
#   TARGET FOLDER LINKED...
# FOLDER is the target's folder relative to the repository root, LINKED the targets of
# ours it links itself (the check follows their links in turn).

folvex_targets_below(${PROJECT_SOURCE_DIR} map_targets SKIP "^${PROJECT_SOURCE_DIR}/(tests|bench|packaging)(/|$)")
set(map_text "")
foreach(target IN LISTS map_targets)
  get_target_property(type ${target} TYPE)
  get_target_property(folder ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
  get_target_property(links ${target} LINK_LIBRARIES)
  set(ours)
  foreach(link IN LISTS links)
    if(TARGET ${link} AND link MATCHES "^folvex")
      list(APPEND ours ${link})
    endif()
  endforeach()
  list(JOIN ours " " ours)
  string(APPEND map_text "${target} ${type} ${folder} ${ours}\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/folvex-libraries.txt CONTENT "${map_text}")

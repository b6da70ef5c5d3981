# folvex_odr_check: one link-time-optimised link of every object of the program's static
# libraries (all of them, whether a program needs the object or not), so that the
# compiler sees every class, inline function and variable the program's code defines side
# by side. Two definitions of one name that differ (the same class declared in two
# folders, say) stop the link with -Werror=odr; a name defined twice outright stops it as
# a multiple definition. Only the check is linked, at -O0, which keeps it quick. The
# objects are the sanitizer build's (scripts/build odr), which keep the intermediate code
# beside the machine code (FOLVEX_ODR_CHECK in CMakeLists.txt).

# Every static library of the program, tests/ and bench/ left out.
folvex_targets_below(${CMAKE_SOURCE_DIR} odr_libraries SKIP "^${CMAKE_SOURCE_DIR}/(tests|bench)(/|$)"
                     TYPES STATIC_LIBRARY)
set(whole)
foreach(library IN LISTS odr_libraries)
  list(APPEND whole $<TARGET_FILE:${library}>)
endforeach()

file(WRITE ${CMAKE_BINARY_DIR}/odr_check/main.cpp "int main() { return 0; }\n")
add_executable(folvex_odr_check EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/odr_check/main.cpp)
set_target_properties(folvex_odr_check PROPERTIES FOLVEX_LTO_LINK ON)
# The libraries once more after the whole archives, for what they link themselves.
target_link_libraries(folvex_odr_check PRIVATE ${odr_libraries})
target_link_options(folvex_odr_check PRIVATE
  -O0 -flto=auto -Werror=odr -Werror=lto-type-mismatch
  -Wl,--whole-archive ${whole} -Wl,--no-whole-archive)
message(STATUS "One-definition check over: ${odr_libraries}")

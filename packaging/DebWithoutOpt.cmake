# Run by CPack after it built the package: rebuilds each .deb without the entry of /opt.
foreach(package ${CPACK_PACKAGE_FILES})
  if(package MATCHES "\\.deb$")
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/deb-without-opt ${package} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "deb-without-opt failed on ${package}")
    endif()
  endif()
endforeach()

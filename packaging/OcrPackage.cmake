# The optional package folvex-scan-ocr: the OCR program folvex-ocr installed in the
# program folder under the names the station looks for (FolvexOcr.exe, and the RTK.dll
# marker that turns local text recognition on), the service unit of its remote OCR
# service, and the Tesseract language data it reads. The station's own files stay in
# the package folvex-scan (the component CPack calls Unspecified). A plain
# `cmake --install` leaves the OCR side out (with RTK.dll the station would wait for an
# OCR program); `cmake --install build --component ocr` installs it.
set(FOLVEX_OCR_INSTANCE "")
configure_file(${CMAKE_SOURCE_DIR}/ocr_program/folvex-ocr.service.in ${CMAKE_CURRENT_BINARY_DIR}/ocr/folvex-ocr.service @ONLY)
# The same unit as a template: several services on one computer (folvex-ocr@1, @2, ...).
set(FOLVEX_OCR_INSTANCE " %i")
configure_file(${CMAKE_SOURCE_DIR}/ocr_program/folvex-ocr.service.in ${CMAKE_CURRENT_BINARY_DIR}/ocr/folvex-ocr@.service @ONLY)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/ocr/RTK.dll "")
install(TARGETS folvex-ocr-installed RUNTIME DESTINATION "${FOLVEX_PROGRAM_DIR}" COMPONENT ocr EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ocr/RTK.dll DESTINATION "${FOLVEX_PROGRAM_DIR}" COMPONENT ocr EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ocr/folvex-ocr.service ${CMAKE_CURRENT_BINARY_DIR}/ocr/folvex-ocr@.service
        DESTINATION lib/systemd/system COMPONENT ocr EXCLUDE_FROM_ALL)
# The service's own account, made by systemd-sysusers (at installation and at boot).
install(FILES debian/folvex-ocr.sysusers DESTINATION lib/sysusers.d RENAME folvex-ocr.conf COMPONENT ocr EXCLUDE_FROM_ALL)
# The command on PATH: a link to the program folder's file.
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"${FOLVEX_PROGRAM_PATH}/FolvexOcr.exe\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/folvex-ocr\" SYMBOLIC)"
        COMPONENT ocr EXCLUDE_FROM_ALL)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/folvex-ocr.1.gz
  COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/man/folvex-ocr.1 > ${CMAKE_CURRENT_BINARY_DIR}/folvex-ocr.1.gz
  DEPENDS man/folvex-ocr.1
  VERBATIM)
add_custom_target(folvex_ocr_manual ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/folvex-ocr.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/folvex-ocr.1.gz DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT ocr
        EXCLUDE_FROM_ALL)
# The documents Debian asks of every package, and why the program folder lies in /opt.
install(FILES doc/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/folvex-scan-ocr"
        COMPONENT ocr EXCLUDE_FROM_ALL)
install(FILES lintian-overrides-ocr DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME folvex-scan-ocr
        COMPONENT ocr EXCLUDE_FROM_ALL)

# The account folvex-ocr is made at installation (kept at removal: files may still be
# its); systemd learns of the unit at installation and forgets it at removal. The unit
# is not enabled (the administrator names the server root first, see
# docs/ocr-program.md).
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/ocr/debian/postinst
     "#!/bin/sh\nset -e\nif [ \"$1\" = configure ]; then\n  if command -v systemd-sysusers >/dev/null; then\n    systemd-sysusers folvex-ocr.conf\n  elif ! getent passwd folvex-ocr >/dev/null; then\n    adduser --system --group --no-create-home --home /nonexistent --gecos 'Folvex OCR service' folvex-ocr\n  fi\nfi\nif [ -d /run/systemd/system ]; then systemctl daemon-reload || true; fi\n")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/ocr/debian/postrm
     "#!/bin/sh\nset -e\nif [ -d /run/systemd/system ]; then systemctl daemon-reload || true; fi\n")
file(CHMOD ${CMAKE_CURRENT_BINARY_DIR}/ocr/debian/postinst ${CMAKE_CURRENT_BINARY_DIR}/ocr/debian/postrm
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME folvex-scan)
set(CPACK_DEBIAN_OCR_PACKAGE_NAME folvex-scan-ocr)
# CPack puts the summary of the whole project first in every component's description
# (CMake 3.25 has no summary per component), so this is the extended text only.
set(CPACK_DEBIAN_OCR_DESCRIPTION "This package adds the OCR program (on Tesseract): the local OCR program of\nthe station and the OCR service of its remote route. Scanned pages become\nsearchable PDFs (English and French; the service also German and any\nfurther installed Tesseract language) in the users' inboxes, cut into\ndocuments at separator sheets.")
# The station's own package keeps its description.
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_OCR_PACKAGE_SECTION graphics)
# hiredis: the client of the shared work list (serve --redis); the Redis server itself
# runs on one computer of the office, so it is only suggested.
set(CPACK_DEBIAN_OCR_PACKAGE_DEPENDS "folvex-scan (= ${PROJECT_VERSION}), tesseract-ocr-eng, tesseract-ocr-fra, tesseract-ocr-osd, adduser, libhiredis0.14")
set(CPACK_DEBIAN_OCR_PACKAGE_RECOMMENDS "poppler-utils, tesseract-ocr-deu")
set(CPACK_DEBIAN_OCR_PACKAGE_SUGGESTS "redis-server")
set(CPACK_DEBIAN_OCR_PACKAGE_CONTROL_EXTRA
    "${CMAKE_CURRENT_BINARY_DIR}/ocr/debian/postinst;${CMAKE_CURRENT_BINARY_DIR}/ocr/debian/postrm")

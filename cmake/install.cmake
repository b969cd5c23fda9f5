# Installation of the builder: zelkor-pack, its manual page (made from its
# --help) and both stubs in its data folder, where `build` finds the i686 one
# without --stub; and a Debian package of the same (`make deb`).
include(GNUInstallDirs)
# make install and make deb build first; cmake --install and cpack only copy.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(ZELKOR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zelkor)
# zelkor-pack looks for the data folder relative to its own, so that a tree
# installed under DESTDIR or another prefix works where it lies.
file(RELATIVE_PATH ZELKOR_STUB_DIR_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/zelkor)
set_source_files_properties(${CMAKE_SOURCE_DIR}/tools/pack/stub_location.cpp PROPERTIES
  COMPILE_DEFINITIONS "ZELKOR_STUB_DIR_FROM_BIN=\"${ZELKOR_STUB_DIR_FROM_BIN}\"")

set(ZELKOR_MAN_PAGE ${CMAKE_BINARY_DIR}/zelkor-pack.1)
add_custom_command(OUTPUT ${ZELKOR_MAN_PAGE}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/pack/help_to_man.py
          --program $<TARGET_FILE:zelkor-pack> --version ${PROJECT_VERSION} --out ${ZELKOR_MAN_PAGE}
  DEPENDS zelkor-pack ${CMAKE_SOURCE_DIR}/tools/pack/help_to_man.py
  COMMENT "Writing zelkor-pack.1 from zelkor-pack --help" VERBATIM)
# The manual page and the changelog go compressed, as Debian's policy asks,
# without a time stamp in the gzip header (-n), so that builds repeat.
set(ZELKOR_CHANGELOG ${CMAKE_BINARY_DIR}/changelog)
add_custom_command(OUTPUT ${ZELKOR_MAN_PAGE}.gz ${ZELKOR_CHANGELOG}.gz
  COMMAND gzip -9nkf ${ZELKOR_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${ZELKOR_CHANGELOG}
  COMMAND gzip -9nf ${ZELKOR_CHANGELOG}
  DEPENDS ${ZELKOR_MAN_PAGE} ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(man_page ALL DEPENDS ${ZELKOR_MAN_PAGE}.gz)

set(ZELKOR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zelkor-pack)
install(TARGETS zelkor-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ZELKOR_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${ZELKOR_CHANGELOG}.gz DESTINATION ${ZELKOR_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/demo/engine/setup_engine.c
        DESTINATION ${ZELKOR_DOC_DIR}/examples)
# Only what is installed is built for it: the native zelkor-pack and its
# page, and of each Windows build its stub (and the example engine).
set(ZELKOR_INSTALLED zelkor-pack man_page)
if(NOT ZELKOR_SKIP_WINDOWS)
  install(FILES ${ZELKOR_WIN_BUILD}/Stub.exe DESTINATION ${ZELKOR_DATA_DIR})
  install(FILES ${ZELKOR_WIN64_BUILD}/Stub.exe DESTINATION ${ZELKOR_DATA_DIR}/x86_64)
  install(FILES ${ZELKOR_WIN_BUILD}/demo/engine/setup_engine.exe
          DESTINATION ${ZELKOR_DOC_DIR}/examples)
  list(APPEND ZELKOR_INSTALLED windows-shipped windows64-shipped)
endif()
add_custom_target(installed DEPENDS ${ZELKOR_INSTALLED})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelkor-pack)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Morvelin)
set(CPACK_PACKAGE_CONTACT "Zelkor maintainers <zelkor@morvelin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builder of Zelkor installers for Windows")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "zelkor-pack appends a package of files to the Zelkor stub, a small 32-bit\n"
  "Windows program, and so makes self-extracting installers, web installers,\n"
  "installers on several disks and update agents; it also inspects and\n"
  "unpacks them. The i686 and x86_64 stubs come with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The libraries zelkor-pack links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Strips what install(TARGETS) installs, zelkor-pack; the stubs stay as built.
set(CPACK_STRIP_FILES TRUE)
include(CPack)

# zlib's inflate for the stub, compiled for size from the zlib sources that
# Debian's binutils-source package ships (scripts/bootstrap.sh installs it).
# The MinGW libz.a is built for speed and without function sections, so every
# entry point of a file came along (26 KB in all); this build keeps only what
# the stub calls. zelkor-pack and the test programs still use libz.a: they
# deflate, and their size does not matter.
file(GLOB ZELKOR_ZLIB_TARBALL /usr/src/binutils/binutils-*.tar.xz)
if(NOT ZELKOR_ZLIB_TARBALL)
  message(FATAL_ERROR "zlib sources missing: install binutils-source (make bootstrap)")
endif()
list(GET ZELKOR_ZLIB_TARBALL 0 ZELKOR_ZLIB_TARBALL)
set(ZELKOR_ZLIB_DIR ${CMAKE_BINARY_DIR}/zlib-inflate)
# gzguts.h only for zutil.c to compile; nothing of gz* is built.
set(ZELKOR_ZLIB_FILES inflate.c inftrees.c inffast.c zutil.c inflate.h inftrees.h inffast.h
    inffixed.h zutil.h zlib.h zconf.h gzguts.h)
if(NOT EXISTS ${ZELKOR_ZLIB_DIR}/.from OR NOT ZELKOR_ZLIB_TARBALL STREQUAL ZELKOR_ZLIB_FROM)
  file(REMOVE_RECURSE ${ZELKOR_ZLIB_DIR})
  file(MAKE_DIRECTORY ${ZELKOR_ZLIB_DIR})
  set(members)
  foreach(f ${ZELKOR_ZLIB_FILES})
    list(APPEND members "*/zlib/${f}")
  endforeach()
  execute_process(COMMAND tar -xJf ${ZELKOR_ZLIB_TARBALL} -C ${ZELKOR_ZLIB_DIR}
                          --strip-components=2 --wildcards ${members}
                  RESULT_VARIABLE untar)
  if(NOT untar EQUAL 0)
    message(FATAL_ERROR "could not unpack zlib from ${ZELKOR_ZLIB_TARBALL}")
  endif()
  file(WRITE ${ZELKOR_ZLIB_DIR}/.from ${ZELKOR_ZLIB_TARBALL})
  set(ZELKOR_ZLIB_FROM ${ZELKOR_ZLIB_TARBALL} CACHE INTERNAL "")
endif()

add_library(zelkor_zlib STATIC ${ZELKOR_ZLIB_DIR}/inflate.c ${ZELKOR_ZLIB_DIR}/inftrees.c
            ${ZELKOR_ZLIB_DIR}/inffast.c ${ZELKOR_ZLIB_DIR}/zutil.c)
# NO_GZIP: the stub reads zlib streams only, so the gzip header code and
# crc32 stay out. BUILDFIXED: the fixed Huffman tables are built on first use
# instead of stored (2 KB); the stub inflates on one thread.
target_compile_definitions(zelkor_zlib PRIVATE NO_GZIP BUILDFIXED)
target_compile_options(zelkor_zlib PRIVATE -Oz -malign-data=abi -ffunction-sections
                       -fno-asynchronous-unwind-tables -w)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  # The 4-byte stack alignment the Win32 ABI guarantees, as for our own code:
  # inflate() then keeps its frame as it comes (-40 bytes).
  target_compile_options(zelkor_zlib PRIVATE -mpreferred-stack-boundary=2)
endif()
# The decoding loop, where extraction spends its time, at -Os rather than
# -Oz; -O2 was faster but its 316 bytes no longer fit the stub's budget.
set_source_files_properties(${ZELKOR_ZLIB_DIR}/inffast.c PROPERTIES COMPILE_OPTIONS -Os)
# Data sections let the linker drop the copyright text and unused tables;
# inflate.c goes without, since there they would move its zeroed tables out
# of .bss into stored data.
set_source_files_properties(${ZELKOR_ZLIB_DIR}/inftrees.c ${ZELKOR_ZLIB_DIR}/zutil.c PROPERTIES
                            COMPILE_OPTIONS -fdata-sections)

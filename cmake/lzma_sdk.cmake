# The LZMA SDK as Debian's lzma-dev package ships it (public domain): its
# decoder for the stub and every reader of packages, its encoder for
# zelkor-pack. The files are copied into the build tree, so that the SDK's
# Types.h is found apart from liblzma's headers, which share its folder.
set(ZELKOR_LZMA_SDK /usr/include/lzma)
if(NOT EXISTS ${ZELKOR_LZMA_SDK}/LzmaDec.c OR NOT EXISTS ${ZELKOR_LZMA_SDK}/LzmaEnc.c)
  message(FATAL_ERROR "LZMA SDK missing: install lzma-dev (make bootstrap)")
endif()
set(ZELKOR_LZMA_DIR ${CMAKE_BINARY_DIR}/lzma-sdk)
foreach(f LzmaDec.c LzmaDec.h LzmaEnc.c LzmaEnc.h LzFind.c LzFind.h LzHash.h Types.h)
  configure_file(${ZELKOR_LZMA_SDK}/${f} ${ZELKOR_LZMA_DIR}/${f} COPYONLY)
endforeach()

# -Os rather than -Oz: decoding is where an LZMA extraction spends its time;
# _LZMA_SIZE_OPT: the bit-tree loops not unrolled (500 bytes).
add_library(zelkor_lzma_dec STATIC ${ZELKOR_LZMA_DIR}/LzmaDec.c)
target_include_directories(zelkor_lzma_dec PUBLIC ${ZELKOR_LZMA_DIR})
target_compile_definitions(zelkor_lzma_dec PRIVATE _LZMA_SIZE_OPT)
target_compile_options(zelkor_lzma_dec PRIVATE -Os -w)

# Single-threaded: the builder has no use for the SDK's match-finder thread.
add_library(zelkor_lzma_enc STATIC ${ZELKOR_LZMA_DIR}/LzmaEnc.c ${ZELKOR_LZMA_DIR}/LzFind.c)
target_include_directories(zelkor_lzma_enc PUBLIC ${ZELKOR_LZMA_DIR})
target_compile_definitions(zelkor_lzma_enc PRIVATE _7ZIP_ST)
target_compile_options(zelkor_lzma_enc PRIVATE -O2 -w)

if(CMAKE_CROSSCOMPILING)
  # Compiled as C++ (its headers declare it extern "C"): a C library would
  # bring the C compiler's library folder, of MinGW's other thread model,
  # into the links of our C++ programs, ahead of their own libstdc++.
  set_source_files_properties(${ZELKOR_LZMA_DIR}/LzmaDec.c ${ZELKOR_LZMA_DIR}/LzmaEnc.c
                              ${ZELKOR_LZMA_DIR}/LzFind.c PROPERTIES LANGUAGE CXX)
  target_compile_options(zelkor_lzma_dec PRIVATE -fno-exceptions -fno-rtti -ffunction-sections
                         -fno-asynchronous-unwind-tables)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    target_compile_options(zelkor_lzma_dec PRIVATE -mno-accumulate-outgoing-args
                           -mpreferred-stack-boundary=2)
  endif()
endif()

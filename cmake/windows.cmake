# MinGW i686 build: Stub.exe, zelkor-pack.exe and the test kit.
set(ZELKOR_SIZE_FLAGS -Oz -malign-data=abi -fno-exceptions -fno-rtti -ffunction-sections
    -fno-asynchronous-unwind-tables -fno-threadsafe-statics
    # No -fdata-sections: for PE targets GCC then gives every zero-initialised
    # variable a section of its own in .data, stored as zeros in the file,
    # rather than .bss (1 KB); the unused constants it kept out cost 40 bytes.
    # Clones that split a parameter into its parts, and inlining a function
    # into its only caller, each copied more code than they saved (6 KB, 1.5 KB).
    -fno-ipa-sra -fno-inline-functions-called-once
    # Merging equal tails of blocks, hoisting code to a common dominator, and
    # what the callers learned of a callee's memory accesses: together they
    # grew our code by 144 bytes. Only optimisations are given up.
    -fno-ipa-modref -fno-tree-tail-merge -fno-code-hoisting)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  # Arguments pushed rather than stored into a frame reserved up front, and
  # the 4-byte stack alignment the Win32 ABI guarantees anyway: a fifth of the
  # code. Pushing rules out the stack probe, which only frames of 4 KB or more
  # need (a frame that skips the guard page would fault): those are an error
  # below, and the few files that need one keep the probe.
  list(APPEND ZELKOR_SIZE_FLAGS -mno-accumulate-outgoing-args -mno-stack-arg-probe
       -mpreferred-stack-boundary=2 -Wframe-larger-than=3072)
  # A double, a 64-bit temporary or a Win32 structure holding one on the
  # stack would make each of some thirty functions realign its frame to 8
  # bytes on entry (1.2 KB of code). Taking the incoming stack as 8-aligned
  # leaves them where the 4-byte ABI puts them: with no SSE in this build,
  # x87 and integer loads take any address, only a little slower. The cost:
  # alignas(8) is not kept on the stack, so an object that needs it (an
  # interlocked 64-bit operand, say) must live elsewhere.
  list(APPEND ZELKOR_SIZE_FLAGS -mincoming-stack-boundary=3)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/package/trailer.cpp
    ${CMAKE_SOURCE_DIR}/src/net/http_download_win.cpp PROPERTIES COMPILE_OPTIONS
    "-maccumulate-outgoing-args;-mstack-arg-probe;-Wno-frame-larger-than")
  # Their switches cost less as compares than as jump tables, whose entries
  # each need a relocation too (136 bytes of .rdata for 76 of code; the run
  # mode's, as many bytes of code as of table).
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/update/scheduler.cpp
    ${CMAKE_SOURCE_DIR}/src/environment/path_placeholders.cpp
    ${CMAKE_SOURCE_DIR}/src/stub/stub_main_win.cpp PROPERTIES COMPILE_OPTIONS
    -fno-jump-tables)
endif()
add_compile_definitions(WINVER=0x0501 _WIN32_WINNT=0x0501 WIN32_LEAN_AND_MEAN NOMINMAX)
# The run's log ("/log=") names the stub's version.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/stub/stub_main_win.cpp PROPERTIES
  COMPILE_DEFINITIONS "ZELKOR_VERSION=\"${PROJECT_VERSION}\"")

include(cmake/lzma_sdk.cmake)

add_library(zelkor_logic STATIC ${ZELKOR_LOGIC_FILES} ${ZELKOR_PLATFORM_WIN_FILES})
target_include_directories(zelkor_logic PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(zelkor_logic PUBLIC zelkor_lzma_dec)
target_compile_options(zelkor_logic PRIVATE ${ZELKOR_WARNINGS} ${ZELKOR_SIZE_FLAGS})

# The Win32 layer, shared by the stub and the Windows-side tests.
set(ZELKOR_STUB_ENTRY ${CMAKE_SOURCE_DIR}/src/stub/entry_win.cpp ${CMAKE_SOURCE_DIR}/src/stub/cxx_runtime_win.cpp
    ${CMAKE_SOURCE_DIR}/src/stub/zlib_checksums.cpp)
set(ZELKOR_WIN_LAYER_FILES ${ZELKOR_WIN_FILES})
list(REMOVE_ITEM ZELKOR_WIN_LAYER_FILES ${ZELKOR_STUB_ENTRY})
add_library(zelkor_win_layer STATIC ${ZELKOR_WIN_LAYER_FILES})
target_include_directories(zelkor_win_layer PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(zelkor_win_layer PRIVATE ${ZELKOR_WARNINGS} ${ZELKOR_SIZE_FLAGS})
target_link_libraries(zelkor_win_layer PUBLIC zelkor_logic comctl32)

include(cmake/zlib_inflate.cmake)

# The stub: entry + Win32 layer + logic + resources, static runtime and zlib.
add_executable(Stub WIN32 ${ZELKOR_STUB_ENTRY} ${CMAKE_SOURCE_DIR}/src/stub/stub.rc)
# The manifest names the build's own architecture (a 64-bit program that
# claims x86 cannot load the 64-bit Common Controls); the resource compiler
# finds it in the generated folder.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(ZELKOR_MANIFEST_ARCH amd64)
else()
  set(ZELKOR_MANIFEST_ARCH x86)
endif()
configure_file(${CMAKE_SOURCE_DIR}/src/stub/stub.manifest.in
               ${CMAKE_BINARY_DIR}/generated/stub.manifest @ONLY)
target_include_directories(Stub PRIVATE ${CMAKE_BINARY_DIR}/generated)
# The resource compiler's dependency scan does not see the files it embeds.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/stub/stub.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/src/stub/stub.ico;${CMAKE_BINARY_DIR}/generated/stub.manifest")
target_compile_options(Stub PRIVATE ${ZELKOR_WARNINGS} ${ZELKOR_SIZE_FLAGS})
# Our own entry (src/stub/entry_win.cpp) replaces the runtime's start-up files;
# with auto-import off, data imported from a DLL, which only that start-up
# code could have fixed up, fails the link instead of the run.
# The map feeds bench/size_breakdown.py.
target_link_options(Stub PRIVATE -static -s -nostartfiles -Wl,--gc-sections
                    -Wl,--disable-auto-import -Wl,-Map=$<TARGET_FILE_DIR:Stub>/Stub.map)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  # The default script but for .data, whose few bytes go into the import
  # section (writable as well) rather than a 512-byte file block of their own.
  target_link_options(Stub PRIVATE -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/stub_i686.ld)
  set_property(TARGET Stub APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/stub_i686.ld)
endif()
# The logic is named before zlib so that the archive that calls inflate is
# read before the one that defines it.
target_link_libraries(Stub PRIVATE zelkor_win_layer zelkor_logic zelkor_zlib zelkor_lzma_dec)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  # Function sections aligned to 1 byte rather than COFF's 4 (see the
  # script); the objects depend on it, so that a changed script, or a build
  # tree made before it, compiles them again.
  set(ZELKOR_CODE_ALIGN ${CMAKE_SOURCE_DIR}/cmake/code_align_launcher.sh)
  foreach(target Stub zelkor_win_layer zelkor_logic zelkor_zlib zelkor_lzma_dec)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER ${ZELKOR_CODE_ALIGN}
                          C_COMPILER_LAUNCHER ${ZELKOR_CODE_ALIGN})
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(c|cpp)$")
    set_property(SOURCE ${sources} APPEND PROPERTY OBJECT_DEPENDS ${ZELKOR_CODE_ALIGN})
  endforeach()
endif()
if(ZELKOR_PE_HEADER_MOVE)
  # A changed post-link tool links the stub again, so that it runs again.
  set_property(TARGET Stub APPEND PROPERTY LINK_DEPENDS ${ZELKOR_PE_HEADER_MOVE})
  add_custom_command(TARGET Stub POST_BUILD
    COMMAND ${ZELKOR_PE_HEADER_MOVE} $<TARGET_FILE:Stub>
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:Stub> -DARCH=${CMAKE_SYSTEM_PROCESSOR}
            -P ${CMAKE_SOURCE_DIR}/cmake/print_size.cmake
    VERBATIM)
endif()

add_executable(zelkor-pack-win ${ZELKOR_PACK_SOURCES_FILES} ${ZELKOR_PACK_CRYPTO_WIN_FILES}
               ${ZELKOR_PACK_MAIN_FILES})
target_include_directories(zelkor-pack-win PRIVATE ${CMAKE_SOURCE_DIR}/tools/pack)
target_compile_options(zelkor-pack-win PRIVATE ${ZELKOR_WARNINGS})
target_link_libraries(zelkor-pack-win PRIVATE zelkor_logic zelkor_lzma_enc zelkor_lzma_dec
                      -l:libz.a)
target_link_options(zelkor-pack-win PRIVATE -static -s)
set_target_properties(zelkor-pack-win PROPERTIES OUTPUT_NAME zelkor-pack)

# Beside the product, each build has its test kit and Windows-side tests:
# the tests run the i686 build where 32-bit Wine runs, else the x86_64 one.

add_subdirectory(tools/testkit)
add_subdirectory(demo/engine)

# Windows-side unit tests of the Win32 layer, run under Wine by CTest.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
file(GLOB ZELKOR_WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/*_test.cpp)
# The tests build their packages with the builder's core.
add_executable(win_tests ${ZELKOR_WIN_TESTS} ${ZELKOR_PACK_SOURCES_FILES}
               ${ZELKOR_PACK_CRYPTO_WIN_FILES})
target_include_directories(win_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/pack)
target_compile_options(win_tests PRIVATE ${ZELKOR_WARNINGS})
# The logic is named before libz.a, which it calls.
target_link_libraries(win_tests PRIVATE zelkor_win_layer zelkor_logic zelkor_lzma_enc
                      zelkor_lzma_dec -l:libz.a GTest::gtest_main)
target_link_options(win_tests PRIVATE -static)

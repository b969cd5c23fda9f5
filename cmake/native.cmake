# Native build: the logic with its unit tests (also under ASan and UBSan),
# the native zelkor-pack, the post-link PE tool, and the Windows build as an
# external project so that one build folder holds everything CTest runs.
include(ExternalProject)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

include(cmake/lzma_sdk.cmake)

set(ZELKOR_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=all)

# The logic, the native platform layer and the builder's core, built twice:
# plain for the shipped zelkor-pack and sanitised for the unit tests.
set(ZELKOR_NATIVE_CORE ${ZELKOR_LOGIC_FILES} ${ZELKOR_PLATFORM_NATIVE_FILES}
    ${ZELKOR_PACK_SOURCES_FILES} ${ZELKOR_PACK_CRYPTO_NATIVE_FILES})
foreach(variant plain san)
  add_library(zelkor_core_${variant} STATIC ${ZELKOR_NATIVE_CORE})
  target_include_directories(zelkor_core_${variant} PUBLIC ${CMAKE_SOURCE_DIR}/src
                             ${CMAKE_SOURCE_DIR}/tools/pack)
  target_compile_options(zelkor_core_${variant} PRIVATE ${ZELKOR_WARNINGS})
  target_link_libraries(zelkor_core_${variant} PUBLIC ZLIB::ZLIB OpenSSL::Crypto zelkor_lzma_dec
                        zelkor_lzma_enc)
endforeach()
target_compile_options(zelkor_core_san PUBLIC ${ZELKOR_SANITIZE} -O1 -g)
target_link_options(zelkor_core_san PUBLIC ${ZELKOR_SANITIZE})

add_executable(zelkor-pack ${ZELKOR_PACK_MAIN_FILES})
target_compile_options(zelkor-pack PRIVATE ${ZELKOR_WARNINGS})
target_link_libraries(zelkor-pack PRIVATE zelkor_core_plain)

add_executable(pe-header-move tools/pefix/pe_header_move.cpp)
target_compile_options(pe-header-move PRIVATE ${ZELKOR_WARNINGS})

option(ZELKOR_SKIP_WINDOWS "Build only the native part (for quick unit-test cycles)" OFF)
# Two Windows builds of the same sources, each with its test kit and
# Windows-side tests: the i686 product (Stub.exe and zelkor-pack.exe as
# shipped), which the tests run under 32-bit Wine where it runs, and an x86_64
# twin, which they run under wine64 where it does not (tests/e2e/wine_tier.py
# decides) and which may ship one day.
set(ZELKOR_WIN_BUILD ${CMAKE_BINARY_DIR}/win)
set(ZELKOR_WIN64_BUILD ${CMAKE_BINARY_DIR}/win64)
if(NOT ZELKOR_SKIP_WINDOWS)
  foreach(arch i686 x86_64)
    if(arch STREQUAL i686)
      set(target windows)
      set(dir ${ZELKOR_WIN_BUILD})
    else()
      set(target windows64)
      set(dir ${ZELKOR_WIN64_BUILD})
    endif()
    ExternalProject_Add(${target}
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${dir}
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-${arch}.cmake
                 -DCMAKE_BUILD_TYPE=MinSizeRel
                 -DZELKOR_PE_HEADER_MOVE=$<TARGET_FILE:pe-header-move>
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      DEPENDS pe-header-move)
    # What make install takes of this build, built without the rest.
    set(shipped Stub)
    if(arch STREQUAL i686)
      list(APPEND shipped setup_engine)
    endif()
    # Through $(MAKE), so that the sub-build shares make's job slots (-j)
    # rather than building one file at a time beside the native part.
    if(CMAKE_GENERATOR MATCHES "Unix Makefiles")
      set(build_shipped $(MAKE) -C <BINARY_DIR> ${shipped})
    else()
      set(build_shipped ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${shipped})
    endif()
    ExternalProject_Add_Step(${target} shipped
      COMMAND ${build_shipped}
      DEPENDEES configure
      EXCLUDE_FROM_MAIN TRUE
      ALWAYS TRUE)
    ExternalProject_Add_StepTargets(${target} shipped)
  endforeach()
endif()

enable_testing()
add_subdirectory(tests)

include(cmake/install.cmake)

# The builder's core (tested natively) and its command-line front end.
set(ZELKOR_PACK_SOURCES
  tools/pack/options.cpp
  tools/pack/option_table.cpp
  tools/pack/option_numbers.cpp
  tools/pack/package_builder.cpp
  tools/pack/package_report.cpp
  tools/pack/block_report.cpp
  tools/pack/file_io.cpp
  tools/pack/byte_sink.cpp
  tools/pack/temporary_files.cpp
  tools/pack/output_guard.cpp
  tools/pack/run_entry_check.cpp
  tools/pack/dos_time.cpp
  tools/pack/block_encoder.cpp
  tools/pack/group_encoder.cpp
  tools/pack/pack_files.cpp
  tools/pack/volume_layout.cpp
  tools/pack/volume_walk.cpp
  tools/pack/volume_set.cpp
  tools/pack/integrity.cpp
  tools/pack/extract_command.cpp
  tools/pack/code_page.cpp
  tools/pack/language_file.cpp
  tools/pack/token_writer.cpp
  tools/pack/descriptor_commands.cpp
  tools/pack/console.cpp
  tools/pack/pe_image.cpp
  tools/pack/pe_resources.cpp
  tools/pack/icon_file.cpp
  tools/pack/version_resource.cpp
  tools/pack/stub_branding.cpp
  tools/pack/stub_location.cpp
  tools/pack/signing_commands.cpp
  tools/pack/commands.cpp
  tools/pack/command_table.cpp
  tools/pack/help_text.cpp)
# The program alone (not the tests, which link the stub's Win32 layer): its
# front end, and on Windows how the package reader opens its files.
set(ZELKOR_PACK_MAIN tools/pack/main.cpp tools/pack/path_open.cpp)
# zelkor-pack --version tells the project's version.
set_source_files_properties(${CMAKE_SOURCE_DIR}/tools/pack/help_text.cpp PROPERTIES
  COMPILE_DEFINITIONS "ZELKOR_PACK_VERSION=\"${PROJECT_VERSION}\"")

# Keys and signatures: OpenSSL's libcrypto natively; the MinGW builder has
# no crypto library from Debian and says so.
set(ZELKOR_PACK_CRYPTO_NATIVE tools/pack/signing_openssl.cpp tools/pack/token_key_openssl.cpp)
set(ZELKOR_PACK_CRYPTO_WIN tools/pack/signing_unavailable.cpp)

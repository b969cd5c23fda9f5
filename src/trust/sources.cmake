list(APPEND ZELKOR_LOGIC
  src/trust/publication.cpp
  src/trust/pin_check.cpp)
list(APPEND ZELKOR_WIN
  src/trust/platform_crypto_win.cpp
  src/trust/held_file_win.cpp)

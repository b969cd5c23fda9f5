list(APPEND ZELKOR_LOGIC
  src/setup/setup_logic.cpp
  src/setup/self_removal_batch.cpp)
list(APPEND ZELKOR_WIN
  src/setup/self_removal_win.cpp
  src/setup/spanned_media.cpp
  src/setup/setup_run_win.cpp)

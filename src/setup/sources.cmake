list(APPEND ZELKOR_LOGIC
  src/setup/setup_logic.cpp
  src/setup/folder_trust.cpp
  src/setup/self_removal_batch.cpp
  src/setup/span_relaunch.cpp)
list(APPEND ZELKOR_WIN
  src/setup/self_removal_win.cpp
  src/setup/folder_trust_win.cpp
  src/setup/setup_folder_win.cpp
  src/setup/span_relaunch_win.cpp
  src/setup/setup_run_win.cpp)

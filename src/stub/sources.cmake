list(APPEND ZELKOR_LOGIC
  src/stub/run_mode.cpp
  src/stub/process_state.cpp
  src/stub/agent_relaunch.cpp
  src/stub/int64_division.cpp)
# entry_win.cpp, cxx_runtime_win.cpp and zlib_checksums.cpp go into Stub.exe
# only (cmake/windows.cmake); the rest forms the Win32 layer the tests link too.
list(APPEND ZELKOR_WIN
  src/stub/cxx_runtime_win.cpp
  src/stub/entry_win.cpp
  src/stub/stub_main_win.cpp
  src/stub/log_text_win.cpp
  src/stub/agent_relaunch_win.cpp
  src/stub/agent_descriptors_win.cpp
  src/stub/agent_boxes_win.cpp
  src/stub/agent_download_win.cpp
  src/stub/agent_inform_win.cpp
  src/stub/agent_tick_win.cpp
  src/stub/agent_update_win.cpp
  src/stub/installer_run_win.cpp
  src/stub/web_install_win.cpp
  src/stub/agent_eligibility_win.cpp
  src/stub/agent_publication_win.cpp)

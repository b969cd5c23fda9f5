list(APPEND ZELKOR_LOGIC
  src/update/ini_text.cpp
  src/update/kept_descriptor.cpp
  src/update/agent_clock.cpp
  src/update/transient_overrides.cpp
  src/update/update_descriptors.cpp
  src/update/agent_state.cpp
  src/update/eligibility.cpp
  src/update/process_analyzer.cpp
  src/update/scheduler.cpp
  src/update/update_cycle.cpp
  src/update/test_mode.cpp)
list(APPEND ZELKOR_WIN
  src/update/descriptor_files_win.cpp
  src/update/process_analyzer_win.cpp
  src/update/agent_clock_win.cpp
  src/update/test_mode_win.cpp)

list(APPEND ZELKOR_LOGIC
  src/ui/message_box_flags.cpp
  src/ui/message_box_text.cpp
  src/ui/message_box_buttons.cpp
  src/ui/message_box_layout.cpp
  src/ui/bar_steps.cpp
  src/ui/inform_layout.cpp)
list(APPEND ZELKOR_WIN
  src/ui/stub_window_win.cpp
  src/ui/message_box_win.cpp
  src/ui/message_box_front_win.cpp
  src/ui/inform_dialog_win.cpp)

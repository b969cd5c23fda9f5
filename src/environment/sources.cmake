list(APPEND ZELKOR_LOGIC
  src/environment/localised_strings.cpp
  src/environment/shell_folders.cpp
  src/environment/path_placeholders.cpp)
list(APPEND ZELKOR_WIN
  src/environment/language_win.cpp
  src/environment/shell_folders_win.cpp
  src/environment/path_placeholders_win.cpp)

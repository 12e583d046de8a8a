# Tests of the LeRobot engine, one folder per feature as in src/lerobot.

# Features that need nothing of App link only the lerobot area and what it stands on
# (orvex_add_gtest(... AREA lerobot ...)).

foreach(feature profile ports paths workflow commands output runner devices runtime_tools storage guidance inspection experience)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/tests.cmake)
endforeach()

# Tests of the LeRobot engine, one folder per feature as in src/lerobot.
foreach(feature profile ports paths workflow commands output runner devices runtime_tools)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/tests.cmake)
endforeach()

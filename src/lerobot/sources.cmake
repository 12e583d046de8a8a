# The LeRobot engine: the workflow profile and its store (profile/), the arms' serial
# ports (ports/), workspace and runtime locations (paths/), and the recording, dataset,
# training and evaluation rules (workflow/).
orvex_add_area(lerobot USES common device_tools/serial)
foreach(feature profile ports paths workflow)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()

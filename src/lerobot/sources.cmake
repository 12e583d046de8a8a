# The LeRobot engine: the workflow profile and its store (profile/), the arms' serial
# ports (ports/), workspace and runtime locations (paths/), the recording, dataset,
# training and evaluation rules (workflow/), task command lines (commands/), what task
# output means (output/), the task runner (runner/) and cameras, servos and calibration
# files (devices/), free space (storage/), permission guidance (guidance/) and the
# runtime inspection (inspection/).
orvex_add_area(lerobot USES common device_tools/serial runtime)
foreach(feature profile ports paths workflow commands output runner devices storage guidance inspection)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()

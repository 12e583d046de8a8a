# Tests of the ui area.
include(${CMAKE_CURRENT_LIST_DIR}/motion_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/fonts_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/theme_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/window_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/strands_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/collections_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/controls_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/feedback_tests.cmake)

# Recording, dataset, training and evaluation rules.
orvex_add_gtest(lerobot_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_recording_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_dataset_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_training_rules_test.cpp
)

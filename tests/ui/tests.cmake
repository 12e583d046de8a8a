# Tests of the ui area, one folder per feature as in src/ui.
foreach(feature platform theme window motion strands fonts collections controls menus dialogs feedback text
        workbench product_shell gallery)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/tests.cmake)
endforeach()

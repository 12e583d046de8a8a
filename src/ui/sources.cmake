# The UI kit: theme, platform look, motion, fonts, the Orvex controls, menus, dialogs,
# toasts, text inputs, collections, the strands, the workbench and product-shell controls.
orvex_add_area(ui USES common host_channels)
foreach(feature platform theme window motion strands fonts collections controls modal menus dialogs feedback
        text workbench product_shell gallery)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()

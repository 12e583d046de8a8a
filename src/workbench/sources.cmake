# The workbench tools a device workbench hosts: the remote desktop (remote_desktop/).
orvex_add_area(workbench USES common network ui)
foreach(feature remote_desktop)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()

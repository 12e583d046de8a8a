# The session scope of a device's workbench and the connection rule of its tools.
orvex_area_sources(workbench SOURCES
  workbench/session/workbench_device_login.h
  workbench/session/workbench_connection_rule.h workbench/session/workbench_connection_rule.cpp
  workbench/session/workbench_sessions.h workbench/session/workbench_sessions.cpp
  workbench/session/workbench_session_scope.h workbench/session/workbench_session_scope.cpp
  workbench/session/workbench_session_owner.h workbench/session/workbench_session_owner.cpp
)

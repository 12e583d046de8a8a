# The bridge to a native iOS shell on "orvexdeck/native_shell": the tab bar hand-over
# and the process-wide flag that makes the phone dialogs native.
orvex_area_sources(mobile
  SOURCES
    mobile/native_shell/mobile_native_shell.h mobile/native_shell/mobile_native_shell.cpp
    mobile/native_shell/mobile_native_shell_host.h mobile/native_shell/mobile_native_shell_host.cpp
)

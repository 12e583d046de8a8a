# The connect wizard for network robots: power on, join the host to Wi-Fi, find the
# device and log in, then hand the login to the hub.
orvex_area_sources(hub
  SOURCES
    hub/setup_wizard/setup_notices.h
    hub/setup_wizard/setup_wizard_services.h
    hub/setup_wizard/setup_wizard_values.h hub/setup_wizard/setup_wizard_values.cpp
    hub/setup_wizard/jetson_setup_controller.h hub/setup_wizard/jetson_setup_controller.cpp
    hub/setup_wizard/wifi_connect_panel_model.h hub/setup_wizard/wifi_connect_panel_model.cpp
    hub/setup_wizard/device_scan_panel_model.h hub/setup_wizard/device_scan_panel_model.cpp
)

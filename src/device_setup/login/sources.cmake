# Device login and sessions, and the probes of saved and simulated devices.
orvex_area_sources(device_setup SOURCES
  device_setup/login/device_identity.cpp device_setup/login/device_identity.h
  device_setup/login/device_ssh_credentials.cpp device_setup/login/device_ssh_credentials.h
  device_setup/login/device_ssh_session.cpp device_setup/login/device_ssh_session.h
  device_setup/login/device_ssh_session_handle.h
  device_setup/login/local_host_resolver.cpp device_setup/login/local_host_resolver.h
  device_setup/login/simulator_probe.cpp device_setup/login/simulator_probe.h
  device_setup/login/saved_device_probe.cpp device_setup/login/saved_device_probe.h
)
# The built-in device logins live in this settings resource, not in code:
# :/OrvexDeck/device_setup/device_ssh_logins.json
set(DEVICE_SSH_LOGINS ${CMAKE_CURRENT_LIST_DIR}/device_ssh_logins.json)
set_source_files_properties(${DEVICE_SSH_LOGINS} PROPERTIES QT_RESOURCE_ALIAS device_setup/device_ssh_logins.json)
orvex_area_sources(device_setup RESOURCES ${DEVICE_SSH_LOGINS})

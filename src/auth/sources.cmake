# The account area: the account client (client/), the stored login and the keychain
# (store/), sign-in (login/), the account window and chip (account/), avatars (avatar/)
# and the web-session priming (web_session/).
find_package(Qt6Keychain REQUIRED)
orvex_add_area(auth USES common network ui updates LIBRARIES Qt6Keychain::Qt6Keychain)
# What the account screens need of the application's session (the root state implements it).
orvex_area_sources(auth SOURCES auth/account_session.h auth/account_session.cpp)
foreach(feature client store login account avatar web_session)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()

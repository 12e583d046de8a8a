# The browser engine lives in a module of its own, loaded on first use (see
# hidden_web_page_factory.h), so linking App never pulls it in.
find_package(Qt6 REQUIRED COMPONENTS WebEngineCore)
add_library(orvex_web_session MODULE ${CMAKE_CURRENT_SOURCE_DIR}/auth/web_session/web_engine_page_factory.cpp)
target_link_libraries(orvex_web_session PRIVATE App Qt6::WebEngineCore)
target_include_directories(orvex_web_session PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
set_target_properties(orvex_web_session PROPERTIES
  AUTOMOC ON
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/orvexdeck)


# The sign-in showcase's halftone waves.
qt_add_shaders(App "auth_shaders"
  PREFIX "/OrvexDeck"
  BASE ${PROJECT_SOURCE_DIR}
  FILES ${PROJECT_SOURCE_DIR}/assets/shaders/halftone_waves.frag
)

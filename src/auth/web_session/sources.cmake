# Priming the web sites' sign-in in a hidden browser page (the engine is a module of
# its own, loaded on first use: see post_target.cmake).
orvex_area_sources(auth SOURCES
  auth/web_session/hidden_web_page_factory.h
  auth/web_session/web_session_primer.h auth/web_session/web_session_primer.cpp
)

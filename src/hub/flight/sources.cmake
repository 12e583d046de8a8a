# The hero flights of the hub: the spring that moves them, where keyed cards sit in the
# window, and the frame-by-frame search for a return card.
orvex_area_sources(hub
  SOURCES
    hub/flight/hero_spring.h hub/flight/hero_spring.cpp
    hub/flight/hero_flight.h hub/flight/hero_flight.cpp
    hub/flight/return_card_search.h hub/flight/return_card_search.cpp
    hub/flight/hero_rects.h hub/flight/hero_rects.cpp
)

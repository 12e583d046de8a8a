# The explore tab: the forum feed (featured product, latest topics, fallback list), its
# page and cards, and the article page.
orvex_area_sources(mobile
  SOURCES
    mobile/explore/explore_feed_item.h mobile/explore/explore_feed_item.cpp
    mobile/explore/explore_feed_controller.h mobile/explore/explore_feed_controller.cpp
    mobile/explore/explore_article_hosts.h mobile/explore/explore_article_hosts.cpp
  QML_FILES
    mobile/explore/ExploreHeroCard.qml
    mobile/explore/ExploreListCard.qml
    mobile/explore/MobileExplorePage.qml
    mobile/explore/MobileExploreArticlePage.qml
)

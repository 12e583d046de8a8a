#pragma once

#include "mobile/explore/explore_feed_item.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>

// The explore tab's feed: the featured product and the forum's latest topics, read from
// the forum's public JSON listings. Until a load succeeds, and whenever one fails, the
// list is the fixed fallback list; a failure is never shown. One load runs at a time,
// on a client of its own that goes with it. Nothing changes after dispose().
class ExploreFeedController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ itemsValue NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kRequestLimit{8000};
    // The featured product and at most this many topics.
    static constexpr int kTopicCount = 11;

    // The forum is PortalSites' forum home, read when the controller is made.
    explicit ExploreFeedController(QObject *parent = nullptr);
    ExploreFeedController(QUrl forumBase, QObject *parent);

    const QList<ExploreFeedItem> &items() const { return items_; }
    bool loading() const { return loading_; }
    bool disposed() const { return disposed_; }
    const QUrl &forumBase() const { return forumBase_; }

    // Completes when the load has ended, or at once while another one runs.
    QCoro::Task<> loadAsync();
    Q_INVOKABLE void load() { loadAsync(); }
    // The home's end of the feed; a load still running then changes nothing.
    virtual void dispose();

    QVariantList itemsValue() const;

Q_SIGNALS:
    void changed();

private:
    QUrl forumBase_;
    QList<ExploreFeedItem> items_;
    bool loading_ = false;
    bool disposed_ = false;
};

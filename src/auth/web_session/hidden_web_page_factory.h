#pragma once

#include <QObject>
#include <QUrl>
#include <QtPlugin>

// A web page that is never shown and shares the default cookie store with the
// application's visible web views.
class HiddenWebPage : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void load(const QUrl &url) = 0;

Q_SIGNALS:
    // The end of a page load (true) or a load error (false).
    void loadFinished(bool ok);
};

// Made by the web-engine module, which is loaded only when a page is first needed so
// the browser engine costs nothing at start-up.
class HiddenWebPageFactory {
public:
    virtual ~HiddenWebPageFactory() = default;
    virtual HiddenWebPage *createHiddenPage(QObject *parent) = 0;
};

#define HiddenWebPageFactory_iid "org.orvexdeck.HiddenWebPageFactory/1.0"
Q_DECLARE_INTERFACE(HiddenWebPageFactory, HiddenWebPageFactory_iid)

// The loaded module's factory, or none when the platform has no web engine.
HiddenWebPageFactory *hiddenWebPageFactory();

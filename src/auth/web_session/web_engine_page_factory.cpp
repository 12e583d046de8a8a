// The module that brings the browser engine in. The application loads it only when a
// hidden page is first needed, so the engine's libraries stay out of start-up.
#include "auth/web_session/hidden_web_page_factory.h"

#include <QOpenGLContext>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <unistd.h>

namespace {

class WebEngineHiddenPage : public HiddenWebPage {
public:
    explicit WebEngineHiddenPage(QObject *parent)
        : HiddenWebPage(parent)
        , page_(QWebEngineProfile::defaultProfile(), this)
    {
        connect(&page_, &QWebEnginePage::loadFinished, this, &HiddenWebPage::loadFinished);
    }

    void load(const QUrl &url) override { page_.load(url); }

private:
    QWebEnginePage page_;
};

} // namespace

class WebEnginePageFactory : public QObject, public HiddenWebPageFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HiddenWebPageFactory_iid)
    Q_INTERFACES(HiddenWebPageFactory)

public:
    WebEnginePageFactory()
    {
        // The engine's sandbox cannot start for the superuser; it refuses to run
        // there unless told to go without it.
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    // The engine renders through the application's shared OpenGL context; without one
    // (the application was started without it) it would crash, so no page is made.
    HiddenWebPage *createHiddenPage(QObject *parent) override
    {
        if (!QOpenGLContext::globalShareContext())
            return nullptr;
        return new WebEngineHiddenPage(parent);
    }
};

#include "web_engine_page_factory.moc"

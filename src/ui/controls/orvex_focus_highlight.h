#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The platform's keyboard focus-highlight mode, which Qt does not track itself.
//
// The mode follows the kind of the last input anywhere in the application: a key
// press or a mouse (or trackpad) press turns it on, a touch or pen press turns it
// off. On desktop platforms it starts on, on phones and tablets off. Controls show
// their focus ring only while they hold keyboard focus and `active` is true, so a
// ring never lingers after the user switched to touch.
class OrvexFocusHighlight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    static OrvexFocusHighlight *instance();
    static OrvexFocusHighlight *create(QQmlEngine *, QJSEngine *);

    bool active() const { return active_; }

Q_SIGNALS:
    void activeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OrvexFocusHighlight(QObject *parent = nullptr);
    void setActive(bool value);

    bool active_ = true;
};

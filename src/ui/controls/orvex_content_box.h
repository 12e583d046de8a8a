#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// An item whose children lie over one another: its implicit size is the largest
// implicit width and the largest implicit height among them, kept up to date as children
// come, go or change theirs. A script binding over `children` ran again for each of those
// while a control was being made, and left garbage for the script engine every time;
// a gallery makes several such controls for every card scrolled into view.
class OrvexContentBox : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OrvexContentBox(QQuickItem *parent = nullptr);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void measure();
};

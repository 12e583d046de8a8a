#pragma once

#include <QObject>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Where the panel's strands are while the board agent flashes: at home under the
// conversation, flying, or resting as a ring on a firmware record's card. It follows the
// session's flash state: a record waiting for the user's answer draws the strands to its
// card (once the conversation has settled), and when nothing waits or flashes any more
// they go home. The view runs the flights and the waits; each flight carries the move it
// belongs to, and the end of a flight that a later move superseded changes nothing but
// the in-flight mark.
class AgentFlashChoreography : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The panel's controller makes it")
    Q_PROPERTY(bool strandsInFlight READ strandsInFlight NOTIFY changed)
    Q_PROPERTY(bool strandsAtRecord READ strandsAtRecord NOTIFY changed)
    Q_PROPERTY(QString strandsRecordId READ strandsRecordId NOTIFY changed)
    // The home strands are hidden while a flight carries them or they rest on a card.
    Q_PROPERTY(bool homeHidden READ homeHidden NOTIFY changed)

public:
    using QObject::QObject;

    bool strandsInFlight() const { return inFlight_; }
    bool strandsAtRecord() const { return atRecord_; }
    QString strandsRecordId() const { return recordId_.value_or(QString()); }
    bool homeHidden() const { return inFlight_ || atRecord_; }
    const std::optional<QString> &chosen() const { return chosen_; }

    // On every change of the session's flash state.
    void follow(const std::optional<QString> &pending, const std::optional<QString> &flashing);
    // After the settle wait: whether the record still waits is the caller's to check.
    // moving: a flight can run (the home strands have a box, animations are on, no flight
    // runs); without it the strands land on the card at once. Gives the flight's move
    // number, or -1 when no flight is to run.
    Q_INVOKABLE int flyToRecord(const QString &id, bool moving);
    // The record's card is where the flight home would start; without it (or without
    // motion, or while a flight runs) the strands are home at once. Gives the flight's
    // move number, or -1.
    Q_INVOKABLE int flyHome(bool moving);
    // A flight for a sent message; -1 (none) while another flight runs.
    Q_INVOKABLE int startSendFlight();
    // A flight ended (or gave up).
    Q_INVOKABLE void flightDone(int move);

Q_SIGNALS:
    void changed();
    // The record waits: settle, then open the firmware card and fly (the view).
    void settleRequested(const QString &id);
    // Nothing waits or flashes any more: after this frame, fly home (the view).
    void homeRequested();

private:
    bool inFlight_ = false;
    bool atRecord_ = false;
    std::optional<QString> recordId_;
    std::optional<QString> chosen_;
    int move_ = 0;
    // What the running flight carries the strands to: a record (arriving rests them on it).
    bool flightToRecord_ = false;
};

// The path both strands flights take: from the start rectangle to the target one, the
// centre bulging 48 px to the side of the straight line at mid-way.
class AgentFlightPath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr double kBulge = 48;

    // t is the eased progress, 0 at the start and 1 at the target.
    Q_INVOKABLE static QRectF rectAt(const QRectF &start, const QRectF &target, double t);
    // Both present and every edge within 0.5 px of the other.
    Q_INVOKABLE static bool near(const QRectF &a, const QRectF &b);
};

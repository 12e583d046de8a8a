#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The strands' ear: per frame it follows the voice level with a calibrated floor and
// turns it into a smoothed speaking envelope (0..1). After listening starts, 0.3 s are
// ignored and the next 0.6 s measure the room; louder than the floor plus 0.05 raises
// the envelope at rate 14, silence lowers it at rate 5. When not listening it stops
// asking for frames once the envelope has died away and the look's transition rests.
class AgentVoiceLevelFollower : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool listening READ listening WRITE setListening NOTIFY listeningChanged)
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)
    // Whether the resting/listening transition still moves (set by the view).
    Q_PROPERTY(bool transitionMoving READ transitionMoving WRITE setTransitionMoving NOTIFY transitionMovingChanged)
    Q_PROPERTY(double speaking READ speaking NOTIFY ticked)
    Q_PROPERTY(double floor READ floor NOTIFY ticked)
    Q_PROPERTY(double calibration READ calibration NOTIFY ticked)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)

public:
    explicit AgentVoiceLevelFollower(QObject *parent = nullptr);

    bool listening() const { return listening_; }
    void setListening(bool listening);
    double level() const { return level_; }
    void setLevel(double level);
    bool transitionMoving() const { return transitionMoving_; }
    void setTransitionMoving(bool moving);
    double speaking() const { return speaking_; }
    double floor() const { return floor_; }
    double calibration() const { return calibration_; }
    bool ticking() const { return ticking_; }

    // One frame; elapsedSeconds is the frame ticker's time since it started.
    Q_INVOKABLE void tickAt(double elapsedSeconds);
    // One frame of dt seconds (the follower itself).
    void step(double dt);
    // Asks for frames again (the ticker restarts, so its time starts over).
    Q_INVOKABLE void syncTicker();

Q_SIGNALS:
    void listeningChanged();
    void levelChanged();
    void transitionMovingChanged();
    void ticked();
    void tickingChanged();

private:
    void setTicking(bool ticking);

    bool listening_ = false;
    double level_ = 0;
    bool transitionMoving_ = false;
    double speaking_ = 0;
    double floor_ = 1;
    double calibration_ = 0;
    double noise_ = 0;
    double lastElapsed_ = 0;
    bool ticking_ = false;
};

// The agent strands preset's nineteen numbers for the voice look.
class AgentStrandsShapes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AgentStrandsShapes(QObject *parent = nullptr) : QObject(parent) {}

    // transition: the resting-to-listening transition already eased (0 rest, 1 listening).
    Q_INVOKABLE static QVariantList voice(double transition, double speaking, double sizeFactor, double energy,
                                          double spread);
    // The preset's numbers with 12 to 15 set (ring and card forms).
    Q_INVOKABLE static QVariantList preset(double sizeFactor, double energy, double spread, double ring);
    // Material's emphasized ease-in-out curve, the one the activity pulse uses.
    Q_INVOKABLE static double emphasized(double t);
};

#pragma once

#include <QObject>
#include <QPointer>
#include <cstddef>
#include <deque>
#include <memory>

class QEvent;

// Holds the input that reaches any of the game's windows while an animation
// plays, and hands it on in the order it came once the last animation and
// what follows it have finished, as the old program's one message queue did:
// clicks, keys, close requests and window activations. Paints and timers go
// on meanwhile. A message box shown meanwhile takes its own input; input
// handed on inside a nested loop (a message box, an HTTP wait) follows the
// same rule. One for the application, an event filter on it.
class TInputHold : public QObject {
public:
    static TInputHold& Instance();

    // An animation begins; input waits until as many End.
    void Begin();
    void End();
    // Whether input waits now, or waiting input is still to be handed on.
    bool Holding() const { return FHolds > 0 || !FHeld.empty(); }
    std::size_t Waiting() const { return FHeld.size(); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    struct THeld {
        QPointer<QObject> Receiver;
        std::unique_ptr<QEvent> Event;
    };

    explicit TInputHold(QObject* application);
    void ScheduleDelivery();
    void DeliverNext();

    int FHolds = 0;
    std::deque<THeld> FHeld;
    bool FScheduled = false;
    // The event loop level at which the event being handed on reaches its
    // receivers; none (-1) between deliveries.
    int FPassingLevel = -1;
};

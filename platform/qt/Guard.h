#pragma once
// The guard under which every event handler runs. Qt lets no exception leave
// a slot, so a handler that fails must end in the error report here, and the
// event loop then goes on with the next event; whatever the handler changed
// before the error stays changed.

#include "Application.h"

#include <QObject>
#include <exception>
#include <utility>

// Runs `handler`; an error that leaves it is shown by the error report.
template <class Handler> void RunGuarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        Application::ShowException(error);
    }
}

// Connects `signal` of `sender` to a handler method of `receiver` that takes
// the sender as its only argument, and runs it under the guard.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)(QObject*)) {
    return QObject::connect(sender, signal, receiver, [sender, receiver, handler] {
        RunGuarded([&] { (receiver->*handler)(sender); });
    });
}

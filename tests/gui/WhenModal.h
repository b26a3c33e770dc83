#pragma once
// Answering a real modal dialog from a test: the dialog's exec() runs its own
// event loop, so the answer has to come from a timer inside that loop.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Calls `act` with the modal widget of type T once it is up, checking every
// 10 ms for at most 5 s; gives up by closing whatever is modal, so that a
// failure ends the test instead of hanging it.
template <class T> void whenModal(std::function<void(T*)> act, bool& found) {
    auto* poll = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, [poll, started, act, &found] {
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            found = true;
            act(widget);
        } else if (started->elapsed() > 5000) {
            poll->deleteLater();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    poll->start(10);
}

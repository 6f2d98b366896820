// Driving modal dialogs from window tests: a dialog shown by a call that blocks in exec() is acted on
// once it is visible, and a control is found by its object name or the test stops.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace kavelora::test {

// The pollers still waiting; a test's clean-up deletes them so none outlives its test.
inline std::vector<QPointer<QTimer>> pendingPollers;

inline void deletePendingPollers() {
    for (QPointer<QTimer>& t : pendingPollers) delete t.data();
    pendingPollers.clear();
}

// Runs act on the first visible modal dialog of type T once a blocking call has shown it; gives up
// after about ten seconds, closing whatever modal window is open, so a test fails rather than hangs.
template <typename T>
void whenShown(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    pendingPollers.push_back(timer);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        } else if (++*tries > 2000) {
            timer->stop();
            timer->deleteLater();
            if (QWidget* open = QApplication::activeModalWidget()) open->close();
        }
    });
    timer->start(5);
}

template <typename T>
T* childOf(QObject* parent, const char* name) {
    T* w = parent->findChild<T*>(name);
    if (w == nullptr) qFatal("no control %s", name);
    return w;
}

}  // namespace kavelora::test

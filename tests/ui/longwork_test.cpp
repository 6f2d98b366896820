// Long work off the event loop's thread: quick work shows nothing; long work shows one window-modal
// progress dialog, the window repaints and resizes but takes no click and cannot close, and Cancel
// reaches the work.
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "ui/longwork.h"

namespace {

// Counts the window's paints and resizes while the work runs.
class Watch : public QObject {
public:
    int paints = 0;
    int resizes = 0;
    std::function<void()> onPaint;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) ++resizes;
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (onPaint) onPaint();
        }
        return false;
    }
};

const longwork::Texts Texts{"Please wait", "Adding photos...", "%1 of %2", "Cancel", "Stopping..."};

}  // namespace

class LongWorkTest : public QObject {
    Q_OBJECT

private slots:
    void quickWorkShowsNoDialog() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QThread* workThread = nullptr;
        bool dialogShown = false;
        longwork::setOnDialogShown([&](QProgressDialog*) { dialogShown = true; });
        const bool done = longwork::run(&window, Texts, [&](const kavelora::WorkControl& c) {
            workThread = QThread::currentThread();
            c.report(1, 1);
        });
        longwork::setOnDialogShown({});
        QVERIFY(done);
        QVERIFY(!dialogShown);
        QVERIFY(workThread != nullptr && workThread != QThread::currentThread());
    }

    void longWorkShowsAModalDialogAndStopsOnCancel() {
        QWidget window;
        auto* button = new QPushButton("Add", &window);
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&] { ++clicks; });
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Watch watch;
        window.installEventFilter(&watch);

        std::atomic<int> items{0};
        QString label;
        bool modal = false, stillOpen = false;
        int resizesBefore = 0;
        longwork::setOnDialogShown([&](QProgressDialog* dialog) {
            modal = dialog->windowModality() == Qt::WindowModal && dialog->isVisible();
            // Input for the window is dropped and it stays open; painting and resizing go on.
            QTest::mouseClick(button, Qt::LeftButton);
            window.close();
            stillOpen = window.isVisible();
            resizesBefore = watch.resizes;
            const int paintsBefore = watch.paints;
            watch.onPaint = [&, dialog, paintsBefore] {
                if (!label.isEmpty() || watch.paints <= paintsBefore || watch.resizes == resizesBefore) return;
                label = dialog->labelText();
                QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
            };
            window.resize(400, 260);
        });
        // The work ends only when it is cancelled.
        const bool done = longwork::run(&window, Texts, [&](const kavelora::WorkControl& c) {
            for (std::size_t i = 0; !c.cancelled(); ++i) {
                c.report(i, 1000000);
                ++items;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        longwork::setOnDialogShown({});
        watch.onPaint = nullptr;
        QVERIFY(!done);
        QVERIFY(modal);
        QCOMPARE(clicks, 0);
        QVERIFY(stillOpen);
        QVERIFY(watch.resizes > resizesBefore);
        QVERIFY(label.startsWith("Adding photos...\n"));
        QVERIFY(label.endsWith(" of 1000000"));
        QVERIFY(window.findChildren<QProgressDialog*>().isEmpty());  // gone once the work has ended
        // The window takes input again.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    void anErrorOfTheWorkComesBack() {
        QWidget window;
        bool thrown = false;
        try {
            longwork::run(&window, Texts, [](const kavelora::WorkControl&) { throw std::runtime_error("x"); });
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
    }
};

QTEST_MAIN(LongWorkTest)
#include "longwork_test.moc"

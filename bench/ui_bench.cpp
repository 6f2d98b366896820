// Whole-window speed of the desktop program, timed as the user meets it: start, a large folder listed
// and added, list operations on a full project, the preview and large view of a 24-megapixel photo,
// how late the slide show changes photos, and a lane of the trip timeline dragged. Run offscreen by
// bench/run; one line per figure, the median of several runs. Every figure runs until the widget that shows the result has painted.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "project/project_file.h"
#include "project/project_list.h"
#include "project/sets.h"
#include "session/declararties.h"
#include "tests/support/jpeg_builder.h"
#include "ui/folderbrowser.h"
#include "ui/hoofdscherm.h"
#include "ui/projectlistmodel.h"
#include "ui/thumbnailloader.h"
#include "ui/toonfotogroot.h"
#include "ui/triptimeline.h"

namespace fs = std::filesystem;

namespace {

constexpr int Runs = 7;
constexpr int TimeoutMs = 20000;

// Counts the paint events of every widget; the hook sees each Show and Paint event as it arrives.
class PaintWatch : public QObject {
public:
    QHash<QObject*, int> paints;
    std::function<void(QObject*, QEvent::Type)> hook;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        if (hook && (event->type() == QEvent::Paint || event->type() == QEvent::Show)) hook(watched, event->type());
        return false;
    }
};
PaintWatch* watch = nullptr;

// Answers the questions that a figure's setup raises, so no modal box waits for a user: the unsaved
// project is dropped when it is reset, and the report of files left out when adding is closed.
class DialogAnswerer : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        const QString box = watched->objectName();
        const char* answer = box == "savechanges" ? "savechangesdiscard" : box == "addreport" ? "addreportok" : nullptr;
        if (answer != nullptr)
            if (auto* button = watched->findChild<QAbstractButton*>(answer))
                QTimer::singleShot(0, button, &QAbstractButton::click);
        return false;
    }
};

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Runs act, then lets events run until target has painted; milliseconds from the start of act.
double untilPainted(QWidget* target, const std::function<void()>& act) {
    const int before = watch->paints.value(target);
    QElapsedTimer t;
    t.start();
    act();
    while (watch->paints.value(target) == before) {
        if (t.elapsed() > TimeoutMs) {
            std::printf("  (%s never painted)\n", qPrintable(target->objectName()));
            break;
        }
        QCoreApplication::processEvents();
    }
    return ms(t);
}

// Lets pending work (repaints, timers) finish so that it falls outside the next figure.
void settle() { QTest::qWait(100); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const char* what, const std::vector<double>& v) {
    std::printf("%-48s %9.1f ms  (min %.1f, max %.1f, %zu runs)\n", what, median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), v.size());
    std::fflush(stdout);
}

// The longest time the event loop went without turning while act ran and its result painted: a 1 ms
// precise timer notes every turn of the loop, nested loops included.
double longestStall(const std::function<void()>& act) {
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QElapsedTimer t;
    qint64 last = 0, worst = 0;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = t.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    t.start();
    beat.start();
    act();
    worst = std::max(worst, t.nsecsElapsed() - last);
    QTest::qWait(150);  // the repaint after the work, and whatever the work left queued
    beat.stop();
    return worst / 1e6;
}

void reportStall(const char* what, const std::vector<double>& v) {
    std::printf("%-48s %9.1f ms  (longest of %zu runs %.1f)\n", what, median(v), v.size(),
                *std::max_element(v.begin(), v.end()));
    std::fflush(stdout);
}

long residentKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

template <typename T>
T* child(QObject* parent, const char* name) {
    T* w = parent->findChild<T*>(name);
    if (w == nullptr) qFatal("no control %s", name);
    return w;
}

void click(QWidget* window, const char* button) { QTest::mouseClick(child<QAbstractButton>(window, button), Qt::LeftButton); }

// Types folder into FolderBrowser1 as the user would; the last key press is left to the caller.
void typeAllButLast(hoofdscherm& w, const QString& folder) {
    auto* box = child<FolderBrowser>(&w, "FolderBrowser1")->txtFolder();
    box->clear();
    QTest::keyClicks(box, folder.left(folder.size() - 1));
}
void typeFolder(hoofdscherm& w, const QString& folder) {
    typeAllButLast(w, folder);
    QTest::keyClick(child<FolderBrowser>(&w, "FolderBrowser1")->txtFolder(), folder.back().toLatin1());
}

// Puts the project's lines in reverse order, renumbered, so that a sort has the whole list to move.
void unsort(kavelora::Declararties& s) {
    std::reverse(s.project.ProjectTable.begin(), s.project.ProjectTable.end());
    for (std::size_t i = 0; i < s.project.ProjectTable.size(); ++i)
        s.project.ProjectTable[i].ProjectLine = kavelora::renumberLine(s.project.ProjectTable[i].ProjectLine, static_cast<int>(i) + 1);
}

// ---- the thumbnail grid -------------------------------------------------------------------------
// Run in a process of its own (ui_bench --thumbnail-grid), so that its peak resident memory is that of
// a window showing the thumbnails, not of the figures before it.

constexpr const char* ThumbnailGridArgument = "--thumbnail-grid";

// The samples under 200 KB (the camera files, which carry embedded thumbnails), copied round-robin
// into folder as 00000.jpg ...
bool makeThumbnailCorpus(const QString& folder, int count) {
    const QString samples = qEnvironmentVariable("KAVELORA_SAMPLES", KAVELORA_SAMPLES_DIR);
    std::vector<fs::path> small;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(QFile::encodeName(samples).toStdString(), error)) {
        const std::string ext = e.path().extension().string();
        if ((ext == ".jpg" || ext == ".JPG") && e.is_regular_file() && e.file_size() < 200 * 1024) small.push_back(e.path());
    }
    if (small.empty()) return false;
    std::sort(small.begin(), small.end());
    fs::create_directories(QFile::encodeName(folder).toStdString());
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/%05d.jpg", i);
        if (!QFile::copy(QFile::decodeName(small[static_cast<std::size_t>(i) % small.size()].c_str()), folder + name)) return false;
    }
    return true;
}

long peakResidentKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The window with View > "Thumbnails" on, scrolled a page at a time through a folder of 2,000 photos
// whose thumbnails are not yet cached: each page waits until its thumbnails have come. The figures: the
// longest stall of the event loop meanwhile (three folders, the cache emptied before each), and the
// peak resident memory once the first folder's 2,000 thumbnails have been shown.
int thumbnailGridFigures(int argc, char** argv) {
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(work.filePath("cache")));
    QApplication app(argc, argv);
    watch = new PaintWatch;
    app.installEventFilter(watch);
    constexpr int Photos = 2000;
    constexpr int Folders = 3;
    for (int f = 0; f < Folders; ++f)
        if (!makeThumbnailCorpus(work.filePath(QString("photos%1").arg(f)), Photos)) {
            std::printf("  (no camera samples for the thumbnail grid)\n");
            return 0;
        }
    const std::string programFolder = QFile::encodeName(work.filePath("program")).toStdString();
    fs::create_directories(programFolder);
    kavelora::Declararties s;
    s.ProgramFolder = programFolder;
    hoofdscherm w(s);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) qFatal("window not exposed");
    child<QAction>(w.menuBar(), "thumbnails")->trigger();
    auto* File1 = child<QListWidget>(&w, "File1");
    auto* loader = File1->findChild<ThumbnailLoader*>();
    if (!loader) qFatal("no thumbnail loader");
    int arrived = 0;
    QObject::connect(loader, &ThumbnailLoader::arrived, [&](const QStringList& paths) { arrived += static_cast<int>(paths.size()); });
    settle();

    QString folder;
    // Every cell on screen shows its thumbnail (or its file's failure).
    auto pageDone = [&] {
        const QModelIndex top = File1->indexAt(QPoint(2, 2));
        if (!top.isValid()) return false;
        for (int r = top.row(); r < File1->count(); ++r) {
            const QRect cell = File1->visualRect(File1->model()->index(r, 0));
            if (cell.top() > File1->viewport()->height()) break;
            if (loader->state(folder + "/" + File1->item(r)->text()) == ThumbnailLoader::State::Waiting) return false;
        }
        return true;
    };
    // Runs an event loop that sleeps between events, as the window's does, calling step every 5 ms
    // until it says done.
    auto loopUntil = [&](const std::function<bool()>& step) {
        QEventLoop loop;
        QTimer timer;
        timer.setInterval(5);
        QElapsedTimer t;
        t.start();
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (step() || t.elapsed() > 2 * TimeoutMs) loop.quit();
        });
        timer.start();
        loop.exec();
    };

    std::vector<double> stalls;
    long peakKb = 0;
    QElapsedTimer all;
    double firstMs = 0;
    for (int f = 0; f < Folders; ++f) {
        fs::remove_all(QFile::encodeName(work.filePath("cache")).toStdString());
        folder = work.filePath(QString("photos%1").arg(f));
        // The listing has a figure of its own: this one starts once the folder is listed.
        arrived = 0;
        all.start();
        typeFolder(w, folder);
        stalls.push_back(longestStall([&] {
            // The next page once every cell on screen shows its thumbnail, as a user looking at each.
            QScrollBar* bar = File1->verticalScrollBar();
            loopUntil([&] {
                if (arrived >= Photos) return true;
                if (pageDone() && bar->value() < bar->maximum()) bar->setValue(bar->value() + bar->pageStep());
                return false;
            });
        }));
        if (f == 0) {
            firstMs = ms(all);
            peakKb = peakResidentKb();
        }
        if (arrived < Photos) std::printf("  (only %d of %d thumbnails came)\n", arrived, Photos);
    }
    // A folder of 20,000 photos with the grid on: from its last key until the first page has its
    // thumbnails, only the cells on screen and near them are asked for.
    fs::remove_all(QFile::encodeName(work.filePath("cache")).toStdString());
    folder = work.filePath("photos20k");
    const fs::path many = QFile::encodeName(folder).toStdString();
    fs::create_directories(many);
    const fs::path source = QFile::encodeName(work.filePath("photos0")).toStdString();
    for (int i = 0; i < 20000; ++i) {
        char name[16], from[16];
        std::snprintf(name, sizeof name, "%05d.jpg", i);
        std::snprintf(from, sizeof from, "%05d.jpg", i % Photos);
        fs::create_hard_link(source / from, many / name);
    }
    typeAllButLast(w, folder);
    settle();
    arrived = 0;
    const double listed = longestStall([&] {
        QTest::keyClick(child<FolderBrowser>(&w, "FolderBrowser1")->txtFolder(), folder.back().toLatin1());
        loopUntil(pageDone);
    });
    const int firstPage = arrived;
    reportStall(qPrintable(QString("stall: %1 thumbnails arrive in the grid").arg(Photos)), stalls);
    std::printf("%-48s %9.1f ms\n", qPrintable(QString("grid scrolled through %1 new thumbnails").arg(Photos)), firstMs);
    reportStall(qPrintable(QString("stall: grid of %1 files, first page").arg(File1->count())), {listed});
    std::printf("%-48s %9d\n", "thumbnails made for that first page", firstPage);
    std::printf("%-48s %9.1f MB\n", qPrintable(QString("peak resident memory, %1 thumbnails shown").arg(Photos)), peakKb / 1024.0);
    std::fflush(stdout);
    return 0;
}

// The grid's figures from a process of their own, printed as they come.
void reportThumbnailGrid(const char* program) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), {ThumbnailGridArgument});
    child.waitForFinished(-1);
    std::printf("%s", child.readAllStandardOutput().constData());
    std::fflush(stdout);
}

// 8. The trip timeline: the longest stall while a lane of 1,000 photos (thumbnails shown) is dragged
// across the screen with the mouse, one move a frame (median of 3 drags).
void benchTimelineDrag(const QTemporaryDir& work) {
    qputenv("XDG_CACHE_HOME", QFile::encodeName(work.filePath("cache")));
    const fs::path folder = QFile::encodeName(work.filePath("timeline")).toStdString();
    fs::create_directories(folder);
    // One photo a minute from one camera, a hundred from a second one among them.
    std::vector<std::string> first, second;
    for (int i = 0; i < 1100; ++i) {
        kavelora::test::ExifImage img;
        char name[16], when[20];
        std::snprintf(name, sizeof name, "t%04d.jpg", i);
        const int minute = i < 1000 ? i : (i - 1000) * 10 + 3;
        std::snprintf(when, sizeof when, "2019:08:%02d %02d:%02d:00", 1 + minute / 1440, minute / 60 % 24, minute % 60);
        img.original = img.digitized = when;
        QFile f(QString::fromStdString((folder / name).string()));
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(f.fileName()));
        f.write(QByteArray::fromStdString(kavelora::test::buildJpeg(img).bytes));
        (i < 1000 ? first : second).push_back(name);
    }
    kavelora::Project project;
    kavelora::addSelectedFiles(project, folder.string(), first, "SET 01");
    kavelora::addSelectedFiles(project, folder.string(), second, "SET 02");

    kavelora::TripTimeline timeline(project, [](int n) { return QString::number(n); });
    timeline.resize(1800, 600);
    timeline.show();
    if (!QTest::qWaitForWindowExposed(&timeline)) qFatal("timeline not exposed");
    // Until every thumbnail has come (the cache holds one per photo), and a little longer.
    QElapsedTimer wait;
    wait.start();
    auto made = [&] { return QDir(work.filePath("cache/thumbnails/normal")).entryList(QDir::Files).size(); };
    while (made() < 1100 && wait.elapsed() < TimeoutMs) QTest::qWait(50);
    QTest::qWait(500);
    if (made() < 1100) std::printf("  (only %lld of 1100 thumbnails came)\n", static_cast<long long>(made()));

    kavelora::TimelineLane* lane = timeline.lane(1);
    QWidget* grip = lane->photos[lane->photos.size() / 2];
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(grip->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(grip, &event);
    };
    constexpr int StallRuns = 3;
    std::vector<double> v;
    for (int r = 0; r < StallRuns; ++r) {
        const QPoint start = grip->mapToGlobal(grip->rect().center());
        settle();
        v.push_back(longestStall([&] {
            send(QEvent::MouseButtonPress, start, Qt::LeftButton);
            for (int step = 1; step <= 60; ++step) {
                send(QEvent::MouseMove, start + QPoint(step * 8, 0), Qt::LeftButton);
                QTest::qWait(16);
            }
            send(QEvent::MouseButtonRelease, start + QPoint(480, 0), Qt::NoButton);
        }));
        if (timeline.pendingSeconds() <= 0) std::printf("  (the lane did not move)\n");
        timeline.cancelMove();
    }
    reportStall(qPrintable(QString("stall: drag a lane of %1 photos").arg(lane->photos.size())), v);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], ThumbnailGridArgument) == 0) return thumbnailGridFigures(argc, argv);
    QElapsedTimer sinceStart;
    sinceStart.start();
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath("config")));
    QApplication app(argc, argv);
    watch = new PaintWatch;
    app.installEventFilter(watch);
    DialogAnswerer answerer;
    app.installEventFilter(&answerer);
    const std::string programFolder = QFile::encodeName(work.filePath("program")).toStdString();
    fs::create_directories(programFolder);
    // "ui_bench timeline" times the timeline alone.
    if (QCoreApplication::arguments().contains("timeline")) {
        benchTimelineDrag(work);
        return 0;
    }

    // 1. Start: the window built, shown and painted. The first one includes the application object.
    std::vector<double> starts;
    double first = 0;
    long rssKb = 0;
    for (int r = 0; r <= Runs; ++r) {
        kavelora::Declararties s;
        s.ProgramFolder = programFolder;
        std::unique_ptr<hoofdscherm> w;
        QElapsedTimer t;
        t.start();
        w = std::make_unique<hoofdscherm>(s);
        w->show();
        const int before = watch->paints.value(w.get());
        while (watch->paints.value(w.get()) == before && t.elapsed() < TimeoutMs) QCoreApplication::processEvents();
        if (r == 0) {
            first = ms(sinceStart);
            QTest::qWait(1000);
            rssKb = residentKb();
        } else {
            starts.push_back(ms(t));
        }
    }
    std::printf("%-48s %9.1f ms\n", "start: first window, with the application", first);
    report("start: window built, shown, painted", starts);
    std::printf("%-48s %9.1f MB\n", "resident memory, idle after start", rssKb / 1024.0);

    // The photos: 10,000 hard links to a few small JPEGs with different capture dates.
    const fs::path files = QFile::encodeName(work.filePath("files")).toStdString();
    const fs::path bases = QFile::encodeName(work.filePath("bases")).toStdString();
    fs::create_directories(files);
    fs::create_directories(bases);
    constexpr int Dates = 7;
    for (int d = 0; d < Dates; ++d) {
        kavelora::test::ExifImage img;
        img.original = img.digitized = "2010:05:0" + std::to_string(Dates - d) + " 12:00:00";
        QFile f(QString::fromStdString((bases / ("b" + std::to_string(d) + ".jpg")).string()));
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(f.fileName()));
        f.write(QByteArray::fromStdString(kavelora::test::buildJpeg(img).bytes));
    }
    for (int i = 0; i < 10000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%05d.jpg", i);
        fs::create_hard_link(bases / ("b" + std::to_string(i % Dates) + ".jpg"), files / name);
    }

    kavelora::Declararties s;
    s.ProgramFolder = programFolder;
    hoofdscherm w(s);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) qFatal("window not exposed");
    settle();
    auto* File1 = child<QListWidget>(&w, "File1");
    auto* sortlijst = child<QListView>(&w, "sortlijst");
    auto* model = qobject_cast<ProjectListModel*>(sortlijst->model());
    auto* box = child<FolderBrowser>(&w, "FolderBrowser1")->txtFolder();
    const QString folder = QString::fromStdString(files.string());

    // 2. Listing: the folder's last character typed, until File1 has painted the list.
    std::vector<double> v;
    for (int r = 0; r < Runs; ++r) {
        typeAllButLast(w, folder);
        settle();
        v.push_back(untilPainted(File1->viewport(), [&] { QTest::keyClick(box, folder.back().toLatin1()); }));
        settle();
    }
    report(qPrintable(QString("list %1 files in File1").arg(File1->count())), v);

    // 3. Adding 2,000 selected files to an empty project.
    auto selectRows = [&](int n) {
        File1->selectionModel()->select(QItemSelection(File1->model()->index(0, 0), File1->model()->index(n - 1, 0)),
                                        QItemSelectionModel::ClearAndSelect);
    };
    QAction* reset = child<QAction>(w.menuBar(), "projectleegmaken");
    v.clear();
    for (int r = 0; r < Runs; ++r) {
        reset->trigger();
        selectRows(2000);
        settle();
        v.push_back(untilPainted(sortlijst->viewport(), [&] { click(&w, "Toevoegen"); }));
    }
    report(qPrintable(QString("add 2000 files (project: %1)").arg(s.project.EntryCount())), v);

    // The project filled to its limit.
    selectRows(File1->count());
    click(&w, "Toevoegen");
    settle();
    const QString entries = QString::number(s.project.EntryCount());

    v.clear();
    for (int r = 0; r < Runs; ++r) {
        unsort(s);
        model->reload();
        settle();
        v.push_back(untilPainted(sortlijst->viewport(), [&] { click(&w, "Datumsort"); }));
    }
    report(qPrintable("sort on date, " + entries + " entries"), v);

    // One line in the middle selected, moved up a line at a time.
    sortlijst->scrollTo(model->index(5000, 0));
    QTest::mouseClick(sortlijst->viewport(), Qt::LeftButton, {}, sortlijst->visualRect(model->index(5000, 0)).center());
    settle();
    v.clear();
    for (int r = 0; r < Runs; ++r) {
        v.push_back(untilPainted(sortlijst->viewport(), [&] { click(&w, "omhoog"); }));
        settle();
    }
    report(qPrintable("move a line up, " + entries + " entries"), v);

    v.clear();
    for (int r = 0; r < Runs; ++r) {
        click(&w, "deselect");
        settle();
        v.push_back(untilPainted(sortlijst->viewport(), [&] { click(&w, "selectall"); }));
    }
    report(qPrintable("select all, " + entries + " entries"), v);

    // The set selector and change dialog only collect the mask; this is the work after they close.
    v.clear();
    for (int r = 0; r < Runs; ++r) {
        const std::string mask = "+0000+00+00+0" + std::to_string(r + 1) + "+00+00";
        settle();
        v.push_back(untilPainted(sortlijst->viewport(), [&] {
            kavelora::applySetMask(s.project, 1, mask);
            model->reload();
        }));
    }
    report(qPrintable("new mask for SET 01, " + entries + " entries"), v);

    // 4. A 24-megapixel photo, clicked in File1 (after another one) until the preview Image1 has painted.
    const QString big = work.filePath("big/big.jpg");
    fs::create_directories(QFile::encodeName(work.filePath("big")).toStdString());
    if (QProcess::execute("convert", {"-size", "6000x4000", "plasma:", big}) != 0) qFatal("convert failed");
    for (const char* name : {"show1.jpg", "show2.jpg", "show3.jpg"})
        fs::create_hard_link(QFile::encodeName(big).toStdString(), QFile::encodeName(work.filePath(QString("big/") + name)).toStdString());
    reset->trigger();
    typeFolder(w, work.filePath("big"));
    settle();
    auto* Image1 = child<QLabel>(&w, "Image1");
    const QPoint at = File1->visualItemRect(File1->findItems("big.jpg", Qt::MatchExactly).value(0)).center();
    const QPoint other = File1->visualItemRect(File1->findItems("show1.jpg", Qt::MatchExactly).value(0)).center();
    v.clear();
    for (int r = 0; r < Runs; ++r) {
        QTest::mouseClick(File1->viewport(), Qt::LeftButton, {}, other);
        settle();
        v.push_back(untilPainted(Image1, [&] { QTest::mouseClick(File1->viewport(), Qt::LeftButton, {}, at); }));
        settle();
    }
    report("preview of a 24-MP JPEG", v);

    // 5. The large view of it, from the call until its picture has painted; then closed.
    auto* view = new Toonfotogroot(s, &w);
    QTimer guard;  // closes a view that never paints
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, view, &QWidget::close);
    v.clear();
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        double shown = -1;
        watch->hook = [&](QObject* o, QEvent::Type type) {
            if (type != QEvent::Paint || o->objectName() != "fotozien" || shown >= 0) return;
            shown = 0;
            QTimer::singleShot(0, view, [&] {
                shown = ms(t);
                view->close();
            });
        };
        guard.start(TimeoutMs);
        t.start();
        view->showLargeView(big);
        guard.stop();
        watch->hook = nullptr;
        if (shown <= 0) std::printf("  (large view never painted)\n");
        v.push_back(shown);
        settle();
    }
    report(qPrintable(QString("large view of a 24-MP JPEG (%1x%2)").arg(view->width()).arg(view->height())), v);

    // 6. Slide show of three 24-MP photos at one second. A photo's interval starts as its window is
    // shown; the figure is how much later than that interval's end the next photo has painted.
    s.SlideIntervalMs = 1000;
    kavelora::clearProject(s.project);
    kavelora::addSelectedFiles(s.project, QFile::encodeName(work.filePath("big")).toStdString(),
                               {"show1.jpg", "show2.jpg", "show3.jpg"}, "");
    model->reload();
    settle();
    v.clear();
    for (int r = 0; r < 3; ++r) {
        std::vector<double> shown, painted;
        QElapsedTimer t;
        t.start();
        watch->hook = [&](QObject* o, QEvent::Type type) {
            if (type == QEvent::Show && o->objectName() == "Toonfotogroot") shown.push_back(ms(t));
            if (type == QEvent::Paint && o->objectName() == "fotozien" && painted.size() < shown.size())
                painted.push_back(ms(t));
        };
        child<QAction>(w.menuBar(), "Diashow")->trigger();
        watch->hook = nullptr;
        for (std::size_t i = 1; i < painted.size(); ++i) v.push_back(painted[i] - shown[i - 1] - s.SlideIntervalMs);
        settle();
    }
    if (v.empty()) std::printf("  (slide show painted no photos)\n");
    else report("slide show: change later than its 1 s interval", v);

    // 7. Long work and the event loop: the longest stall during a listing of a 20,000-file folder,
    // adding 9,999 files, a set shift's redraw and the export of 9,999 entries (median of 3 runs).
    const fs::path files20k = QFile::encodeName(work.filePath("files20k")).toStdString();
    fs::create_directories(files20k);
    for (int i = 0; i < 20000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%05d.jpg", i);
        fs::create_hard_link(bases / ("b" + std::to_string(i % Dates) + ".jpg"), files20k / name);
    }
    constexpr int StallRuns = 3;
    v.clear();
    for (int r = 0; r < StallRuns; ++r) {
        typeAllButLast(w, QString::fromStdString(files20k.string()));
        settle();
        v.push_back(longestStall([&] { QTest::keyClick(box, files20k.string().back()); }));
    }
    reportStall(qPrintable(QString("stall: list %1 files in File1").arg(File1->count())), v);

    v.clear();
    for (int r = 0; r < StallRuns; ++r) {
        reset->trigger();
        selectRows(kavelora::MaxEntries);
        settle();
        v.push_back(longestStall([&] { click(&w, "Toevoegen"); }));
    }
    reportStall(qPrintable(QString("stall: add %1 files").arg(s.project.EntryCount())), v);

    v.clear();
    for (int r = 0; r < StallRuns; ++r) {
        const std::string mask = "+0000+00+00+0" + std::to_string(r + 1) + "+00+00";
        settle();
        v.push_back(longestStall([&] { w.applySetShift(1, mask); }));
    }
    reportStall(qPrintable(QString("stall: set shift, %1 entries").arg(s.project.EntryCount())), v);

    const QString out = work.filePath("export");
    child<QLineEdit>(&w, "tNaamexport")->setText("Trip");
    child<FolderBrowser>(&w, "FolderBrowser2")->txtFolder()->setText(out);
    v.clear();
    for (int r = 0; r < StallRuns; ++r) {
        fs::remove_all(QFile::encodeName(out).toStdString());
        settle();
        v.push_back(longestStall([&] { click(&w, "bExport"); }));
    }
    reportStall(qPrintable(QString("stall: export %1 entries").arg(s.project.EntryCount())), v);

    benchTimelineDrag(work);

    // 9. The thumbnail grid.
    reportThumbnailGrid(argv[0]);
    return 0;
}

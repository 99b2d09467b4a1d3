// The tutor list while a row is dragged, with 500 tutors against 5 (medians, the two taking turns):
// - one drag frame (the pointer moves, the lifted row follows, the drop line moves over the rows
//   it passes, and what moved is painted) costs at most 2x the same with 5 tutors;
// - the drop commits the new order with one store write.
// Delays run on a virtual clock; only the long press that lifts the row waits in real time.

#include "BenchSupport.h"
#include "ScreenBenchSupport.h"

#include "Services/UserDefaultService.h"
#include "Views/TabHome/TutorDragViewController.h"

#include "Widgets/CellListSupport.h"
#include "Widgets/TableView.h"

#include <QDeadlineTimer>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

benchsupport::VirtualTime* time_ = nullptr;

std::vector<TutorModel> tutors(int count) {
    std::vector<TutorModel> list;
    for (int i = 0; i < count; ++i) {
        TutorModel t;
        t.id = std::to_string(i);
        t.name = "Tutor " + std::to_string(i);
        t.description = "About tutor " + std::to_string(i);
        t.basePrompt = "You are tutor " + std::to_string(i) + ".";
        t.isSystem = i % 3 == 0;
        list.push_back(std::move(t));
    }
    return list;
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, target->mapToGlobal(point), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

struct DragResult {
    std::vector<double> frameMicros;
    int storeWrites;
};

// One drag over `count` tutors: `frameCount` frames, then the drop.
DragResult measureDrag(int count, int frameCount) {
    const auto list = tutors(count);
    UserDefaultService::shared().setTutorList(list);
    RemoteConfigManagerImpl::shared().allTutorListPublisher.accept(list);

    benchsupport::ShownScreen<TutorDragViewController> shown(new TutorDragViewController(), *time_);
    TutorDragViewController* screen = shown.screen;

    ui::TableView* table = screen->tutorTableView;
    QWidget* viewport = table->viewport();
    const int rowHeight = table->rectForRow({0, 0}).height();
    sendMouse(viewport, QEvent::MouseButtonPress, table->rectForRow({0, 0}).center(), Qt::LeftButton);
    QDeadlineTimer lift(ui::CellListSupport::longPressMs + 100);
    while (!lift.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // Frames sweep the pointer down and up over the first rows, passing one row or more each.
    std::vector<double> frames;
    for (int i = 0; i < frameCount; ++i) {
        const int step = i % 16 < 8 ? i % 8 : 7 - i % 8;
        const QPoint point(viewport->width() / 2, rowHeight / 2 + step * rowHeight + (i % 3) * 9);
        const auto start = std::chrono::steady_clock::now();
        sendMouse(viewport, QEvent::MouseMove, point, Qt::LeftButton);
        QCoreApplication::processEvents();  // paints what moved: the lifted row and the drop line
        frames.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }

    int publishes = 0;
    rx::DisposeBag bag;
    RemoteConfigManagerImpl::shared().allTutorListPublisher.asObservable()
        .subscribe([&](const std::vector<TutorModel>&) { ++publishes; })
        .disposedBy(bag);
    publishes = 0;  // the current value replayed on subscription
    const QPoint drop = table->rectForRow({0, 2}).center() + QPoint(0, 5);
    sendMouse(viewport, QEvent::MouseMove, drop, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, drop, Qt::NoButton);
    time_->settle(shown.window);
    if (UserDefaultService::shared().tutorList().at(2).id != "0") std::fprintf(stderr, "the drop did not move the row\n");

    shown.close();
    return {frames, publishes};
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::ScreenBenchApp app(argc, argv);
    time_ = &app.time;
    app.time.startConfiguration();

    measureDrag(5, 400);  // warm-up: fonts, icons, first layouts
    // Drags of both sizes take turns, and turns at going first, so that load falls on both alike.
    std::vector<double> smallFrames, largeFrames;
    int largeWrites = 0;
    for (int round = 0; round < 4; ++round) {
        auto dragSmall = [&] {
            const DragResult small = measureDrag(5, 100);
            smallFrames.insert(smallFrames.end(), small.frameMicros.begin(), small.frameMicros.end());
        };
        auto dragLarge = [&] {
            const DragResult large = measureDrag(500, 100);
            largeFrames.insert(largeFrames.end(), large.frameMicros.begin(), large.frameMicros.end());
            largeWrites = std::max(largeWrites, large.storeWrites);
        };
        if (round % 2 == 0) {
            dragSmall();
            dragLarge();
        } else {
            dragLarge();
            dragSmall();
        }
    }
    const double smallMedian = benchsupport::median(smallFrames), largeMedian = benchsupport::median(largeFrames);
    std::printf("drag frame, 5 / 500 tutors: median %.1f / %.1f us  ratio %.2f (target <= 2)\n", smallMedian, largeMedian,
                largeMedian / smallMedian);
    std::printf("drop with 500 tutors: %d store write(s)  ratio %.2f (target <= 1)\n", largeWrites, double(largeWrites));
    return 0;
}

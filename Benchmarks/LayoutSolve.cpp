// A screen of 200 constraints: solved from scratch, and re-solved after one constant changes.
// Both are measured through the widget layout (constraints, intrinsic sizes, setGeometry) and
// through the bare solver. The re-solve must stay far below the solve from scratch.
#include "BenchSupport.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Layout/Solver.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <memory>
#include <vector>

using namespace ui;

namespace {

constexpr int rows = 50;  // four constraints each

// One screen of 50 rows under a 375 x 812 root; `heights` keeps each row's height constraint, at
// the row's index, so a benchmark can change one constant later.
struct Screen {
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    std::vector<QWidget*> views;
    std::vector<LayoutConstraint> heights;

    Screen() {
        root->resize(375, 812);
        for (int i = 0; i < rows; ++i) {
            // Odd rows are labels, which bring an intrinsic size, and even rows are bare widgets;
            // both are children of `root`, so they go when `root` does.
            QWidget* view = i % 2 ? static_cast<QWidget*>(new QLabel(QStringLiteral("Row %1").arg(i), root.get()))
                                  : new QWidget(root.get());
            views.push_back(view);
        }
    }
    void constrain() {
        // Emptied first, so that calling this again after `clear` leaves only the new handles and
        // index 25 still names row 25.
        heights.clear();
        for (int i = 0; i < rows; ++i) {
            QWidget* view = views[size_t(i)];
            layout(view).leading().equalTo(root.get()).offset(16);
            layout(view).trailing().lessThanOrEqualTo(root.get()).offset(-16);
            if (i == 0) layout(view).top().equalTo(root.get()).offset(8);
            else layout(view).top().equalTo(views[size_t(i - 1)]).bottom().offset(8);
            // The minimum cycles through 12, 13 and 14; row 25 gets 12 + 1 = 13.
            heights.push_back(layout(view).height().greaterThanOrEqualTo(12 + i % 3));
        }
    }
    void clear() {
        for (QWidget* view : views) removeConstraints(view);
        // Lays out the now empty system, so the next solve starts from nothing; the caller pauses
        // timing around this.
        layoutIfNeeded(root.get());
    }
};

void BM_LayoutSolveFromScratch(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        screen.constrain();
        layoutIfNeeded(screen.root.get());
        state.PauseTiming();
        screen.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayoutSolveFromScratch)->Unit(benchmark::kMicrosecond);

void BM_LayoutResolveAfterOneConstant(benchmark::State& state) {
    Screen screen;
    screen.constrain();
    layoutIfNeeded(screen.root.get());
    double constant = 12;
    for (auto _ : state) {
        // Switches between 12 and 30, so every iteration sets a value other than the one before.
        constant = constant == 12 ? 30 : 12;
        screen.heights[rows / 2].setConstant(constant);
        layoutIfNeeded(screen.root.get());
    }
    // The last row's y depends on every row above it.
    benchmark::DoNotOptimize(screen.views.back()->y());
}
BENCHMARK(BM_LayoutResolveAfterOneConstant)->Unit(benchmark::kMicrosecond);

// The same shape straight on the solver: 4 variables per row, edges as edit inputs.
struct SolverScreen {
    cassowary::Solver solver;
    cassowary::Variable rootWidth;
    std::vector<cassowary::Constraint> constraints;

    SolverScreen() {
        using namespace cassowary;
        std::vector<Variable> left(rows), top(rows), width(rows), height(rows);
        for (int i = 0; i < rows; ++i) {
            size_t k = size_t(i);
            constraints.push_back(Expression(left[k]) == Expression(16.0));
            constraints.push_back(left[k] + width[k] <= rootWidth - 16.0);
            constraints.push_back(i == 0 ? Expression(top[k]) == Expression(8.0)
                                         : Expression(top[k]) == top[k - 1] + height[k - 1] + 8.0);
            constraints.push_back(Expression(height[k]) >= Expression(12.0 + i % 3));
        }
    }
    void solve() {
        // Each `SolverScreen` is meant to be solved once; its width is suggested as 375 to match
        // `Screen`.
        solver.addEditVariable(rootWidth, 999);
        solver.suggestValue(rootWidth, 375);
        for (const auto& c : constraints) solver.addConstraint(c);
        solver.updateVariables();
    }
};

void BM_SolverFromScratch(benchmark::State& state) {
    for (auto _ : state) {
        // Built inside the loop, so making the variables and 200 constraints is timed along with
        // the solve.
        SolverScreen screen;
        screen.solve();
        benchmark::DoNotOptimize(screen.rootWidth.value());
    }
}
BENCHMARK(BM_SolverFromScratch)->Unit(benchmark::kMicrosecond);

void BM_SolverChangeOneConstant(benchmark::State& state) {
    SolverScreen screen;
    screen.solve();
    // The constraints go four to a row, with the height last, so index 50 × 2 + 3 = 103 = 25 × 4 +
    // 3 is row 25's height minimum.
    const auto& target = screen.constraints[rows * 2 + 3];  // a height minimum in the middle
    double constant = target.expression().constant();
    double other = constant - 20;
    for (auto _ : state) {
        // Reads the constant back each time to toggle between the first value and one 20 below it.
        double next = target.expression().constant() == constant ? other : constant;
        screen.solver.changeConstant(target, next);
        screen.solver.updateVariables();
    }
}
BENCHMARK(BM_SolverChangeOneConstant)->Unit(benchmark::kMicrosecond);

}  // namespace

// A `QApplication` is needed because `Screen` creates `QLabel` widgets.
int main(int argc, char** argv) { return benchsupport::runBenchmarks<QApplication>(argc, argv, true); }

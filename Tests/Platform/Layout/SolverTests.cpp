/*
 * Checks the ui::cassowary Solver against hand-worked answers: first a table of small systems,
 * each solved on a fresh Solver and Vars, then removal, refusal of unsatisfiable required
 * constraints, edit variables driven by suggestions, and changeConstant. Every check reads value()
 * only after updateVariables has run on the solver that holds the constraints. Preferences are
 * written as (constraint) | strength. Constraints given without a strength behave as required
 * here, and an edit variable at 1000 is refused as a required strength.
 */
#include "Widgets/Layout/Solver.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ui::cassowary;

namespace {

// A fresh Vars is built for each case, so every case starts from variables no other solver has
// touched.
struct Vars {
    Variable x{"x"}, y{"y"}, w{"w"};
};

struct SystemCase {
    const char* name;
    // Builds the constraints from the case's own Vars, because the solved values are read back
    // from those same variables.
    std::function<std::vector<Constraint>(Vars&)> constraints;
    double x, y, w;
};

}  // namespace

TEST(CassowarySolver, SmallSystemsReachTheirKnownSolutions) {
    // Worked answers: with x >= 100 required, the 500 pull toward 20 loses and x = 100, and y <= 3
    // caps the pull toward 50 at 3. Next, 750 beats 250 for x, and 251 beats 250 for y. With x + y
    // = 100 required and x held at 80 by the 999 preference, y = 20 and w = 60, so the 998 pull on
    // y goes unmet. Last, w has only the lower bound y + 1 and ends at 41.
    const std::vector<SystemCase> cases = {
        {"equalities chain", [](Vars& v) { return std::vector{v.x == 10, v.y == v.x + 5, v.w == v.y * 2 - v.x}; }, 10, 15, 20},
        {"inequality bounds a preference",
         [](Vars& v) { return std::vector{v.x >= 100, (v.x == 20) | 500, v.y <= 3, (v.y == 50) | 500, v.w == 0}; }, 100, 3, 0},
        {"stronger preference wins",
         [](Vars& v) { return std::vector{(v.x == 10) | 750, (v.x == 30) | 250, (v.y == 1) | 250, (v.y == 2) | 251, v.w == 0}; },
         10, 2, 0},
        // 999 beats any amount of 998: three 998 preferences pulling together still lose.
        {"priorities never blend",
         [](Vars& v) {
             // With x held at 0, the 998 preference y == x + 10 can still hold, giving y = 10.
             return std::vector{(v.x == 0) | 999, (v.x == 1000) | 998, (v.x == 1000) | 998, (v.x == 1000) | 998,
                                (v.y == v.x + 10) | 998, v.w == 0};
         },
         0, 10, 0},
        {"required beats every preference", [](Vars& v) { return std::vector{v.x + v.y == 100, (v.x == 80) | 999, (v.y == 80) | 998, v.w == v.x - v.y}; },
         80, 20, 60},
        {"ranged variable settles on the weak target",
         [](Vars& v) { return std::vector{v.x >= 0, v.x <= 50, (v.x == 20) | 250, v.y == 2 * v.x, v.w >= v.y + 1}; }, 20, 40, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Solver solver;
        Vars v;
        // ASSERT stops the whole test at the first refused constraint, and the trace names the
        // case.
        for (const auto& constraint : c.constraints(v)) ASSERT_EQ(solver.addConstraint(constraint), SolverError::None);
        solver.updateVariables();
        EXPECT_NEAR(v.x.value(), c.x, 1e-6);
        EXPECT_NEAR(v.y.value(), c.y, 1e-6);
        EXPECT_NEAR(v.w.value(), c.w, 1e-6);
    }
}

TEST(CassowarySolver, RemovingAConstraintRestoresTheEarlierSolution) {
    Solver solver;
    Variable x, width;
    // Start: x sits on its weak target 40, so width = 100 - 40 = 60.
    ASSERT_EQ(solver.addConstraint(x >= 0), SolverError::None);
    ASSERT_EQ(solver.addConstraint((x == 40) | 250), SolverError::None);
    ASSERT_EQ(solver.addConstraint(width == 100 - x), SolverError::None);
    solver.updateVariables();
    ASSERT_NEAR(x.value(), 40, 1e-9);

    // Each extra moves x: the 750 preference to 70, the required bound to 90, and width == 10
    // forces x = 90. Removing it must give back exactly x = 40 and width = 60.
    for (Constraint extra : {(x == 70) | 750, Constraint(x >= 90), Constraint(width == 10)}) {
        ASSERT_EQ(solver.addConstraint(extra), SolverError::None);
        solver.updateVariables();
        EXPECT_NE(x.value(), 40);
        ASSERT_EQ(solver.removeConstraint(extra), SolverError::None);
        solver.updateVariables();
        EXPECT_NEAR(x.value(), 40, 1e-9);
        EXPECT_NEAR(width.value(), 60, 1e-9);
    }
    // A newly built constraint with the same form is not the one that was added, so the solver
    // reports it as unknown rather than removing the original.
    EXPECT_EQ(solver.removeConstraint((x == 40) | 250), SolverError::UnknownConstraint);
}

TEST(CassowarySolver, UnsatisfiableRequiredConstraintIsRefusedAndChangesNothing) {
    Solver solver;
    Variable x, y;
    // Solved state: the weak preference puts x at 30, and b makes y = 35.
    Constraint a = x >= 10, b = y == x + 5, weak = (x == 30) | 250;
    for (const auto& c : {a, b, weak}) ASSERT_EQ(solver.addConstraint(c), SolverError::None);
    // Adding the same constraint a second time is refused, not counted twice.
    EXPECT_EQ(solver.addConstraint(a), SolverError::DuplicateConstraint);

    // Each one clashes with what is required: x <= 5 with x >= 10, y == 1 would need x = -4, x - x
    // == 3 reduces to 0 == 3, and y - x == 7 contradicts y - x = 5 from b.
    for (Constraint bad : {Constraint(x <= 5), Constraint(y == 1), Constraint(x - x == 3), Constraint(y - x == 7)}) {
        EXPECT_EQ(solver.addConstraint(bad), SolverError::UnsatisfiableConstraint);
        EXPECT_FALSE(solver.hasConstraint(bad));
        solver.updateVariables();
        EXPECT_NEAR(x.value(), 30, 1e-9);
        EXPECT_NEAR(y.value(), 35, 1e-9);
    }
    // The solver still works after the refusals.
    Constraint pin = x == 12;
    // A required pin overrides the weak 30, so y = 12 + 5 = 17.
    ASSERT_EQ(solver.addConstraint(pin), SolverError::None);
    solver.updateVariables();
    EXPECT_NEAR(y.value(), 17, 1e-9);
}

TEST(CassowarySolver, EditVariablesFollowSuggestionsWithinRequiredBounds) {
    Solver solver;
    Variable left, width, right;
    ASSERT_EQ(solver.addConstraint(right == left + width), SolverError::None);
    ASSERT_EQ(solver.addConstraint(width >= 20), SolverError::None);
    ASSERT_EQ(solver.addConstraint(left >= 0), SolverError::None);
    ASSERT_EQ(solver.addConstraint((width == 50) | 250), SolverError::None);
    // 900 outranks the weak width preference but stays below the refused 1000.
    ASSERT_EQ(solver.addEditVariable(right, 900), SolverError::None);
    EXPECT_EQ(solver.addEditVariable(right, 900), SolverError::DuplicateEditVariable);
    EXPECT_EQ(solver.addEditVariable(left, 1000), SolverError::BadRequiredStrength);
    // suggestValue works only on a variable registered with addEditVariable.
    EXPECT_EQ(solver.suggestValue(left, 3), SolverError::UnknownEditVariable);

    struct Step { double suggested, left, width, right; };
    // Traces: at 300, width keeps its weak 50, so left = 250. At 30, width 50 would need left =
    // -20, so left stops at 0 and width yields to 30, because the 900 edit outranks the 250
    // preference. At 10, width cannot drop below 20, so right ends at 20, not at 10. At 120, width
    // returns to 50 and left = 70.
    for (auto s : {Step{300, 250, 50, 300}, Step{30, 0, 30, 30}, Step{10, 0, 20, 20}, Step{120, 70, 50, 120}}) {
        SCOPED_TRACE(s.suggested);
        ASSERT_EQ(solver.suggestValue(right, s.suggested), SolverError::None);
        solver.updateVariables();
        EXPECT_NEAR(left.value(), s.left, 1e-9);
        EXPECT_NEAR(width.value(), s.width, 1e-9);
        EXPECT_NEAR(right.value(), s.right, 1e-9);
    }
    ASSERT_EQ(solver.removeEditVariable(right), SolverError::None);
    EXPECT_FALSE(solver.hasEditVariable(right));
}

TEST(CassowarySolver, ChangingAConstantMatchesRemoveAndAdd) {
    Solver solver;
    Variable a, b, c;
    Constraint gap = b >= a + 10;
    Constraint size = (c == b + 30) | 500;
    Constraint pin = a == 5;
    // Start: a = 5, gap gives b >= 15, the weak b == 0 holds b down at 15, and size puts c at 45.
    for (const auto& k : {pin, gap, size, (b == 0) | 250, Constraint(c <= 100), Constraint(b <= 150)}) ASSERT_EQ(solver.addConstraint(k), SolverError::None);

    // Traces: gap -40 makes b >= 45 and c = 75. Size -80 wants c = 125, but c <= 100 caps it. Pin
    // -20 moves a to 20 and b to 60, and c stays at 100. Gap -200 would need b >= 220 against b <=
    // 150, so it is refused and nothing moves. The last step shows gap kept -40, since a = 5 again
    // gives b = 45.
    struct Step { const Constraint* constraint; double constant; SolverError error; double a, b, c; };
    // Expressions are lhs - rhs, so "b >= a + 10" keeps -10 and "a == 5" keeps -5.
    for (auto s : {Step{&gap, -40, SolverError::None, 5, 45, 75}, Step{&size, -80, SolverError::None, 5, 45, 100},
                   Step{&pin, -20, SolverError::None, 20, 60, 100}, Step{&gap, -200, SolverError::UnsatisfiableConstraint, 20, 60, 100},
                   Step{&pin, -5, SolverError::None, 5, 45, 100}}) {
        EXPECT_EQ(solver.changeConstant(*s.constraint, s.constant), s.error);
        solver.updateVariables();
        EXPECT_NEAR(a.value(), s.a, 1e-9);
        EXPECT_NEAR(b.value(), s.b, 1e-9);
        EXPECT_NEAR(c.value(), s.c, 1e-9);
    }
}

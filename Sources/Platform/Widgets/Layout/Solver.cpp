/*
 * Implements the solver declared in Solver.h: variable, expression and constraint handles whose
 * data lives behind shared pointers, and an Impl that holds the tableau. The tableau is a map of
 * rows keyed by their basic symbol, a map from variables to external symbols, and a lexicographic
 * Objective. Adding a constraint builds a row with createRow, solves it for a subject or runs
 * phase one, then re-optimises. Removing a constraint, changeConstant and suggestValue edit the
 * same rows in place, queue rows that turn negative in infeasible, and let dualOptimize repair
 * them. Variable values change only when updateVariables copies row constants out.
 */
#include "Widgets/Layout/Solver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <unordered_map>

// The tableau follows the incremental Cassowary simplex: every constraint becomes one row
// "basic = constant + sum(coefficient * parametric)" with slack (inequality), error
// (preferences) and dummy (required equality) symbols; primal optimisation after a constraint
// is added or removed, dual optimisation after an edit variable's value is suggested.
//
// Strengths. A layout priority is kept as it is and compared exactly: the objective is not one
// row of weighted doubles but one row per distinct priority in use, compared lexicographically
// from the strongest down. So a constraint at 999 beats any amount of violation at 998, as
// much as it beats 250, and two priorities never blend into each other however large the
// errors grow. Priorities of 1000 and above are required.
namespace ui::cassowary {

namespace {

// Coefficients smaller than this in magnitude count as zero: Row drops such cells, and they are
// ignored when looking for an entering symbol.
constexpr double epsilon = 1.0e-8;
// Pivots per optimisation before giving up on a (degenerate, cycling) tableau.
constexpr int pivotLimit = 100000;
bool nearZero(double value) { return std::fabs(value) < epsilon; }

// External symbols stand for user variables and may take any sign; all other valid kinds are
// restricted to values of at least zero. Invalid marks "no symbol found" in searches.
enum class SymbolKind { Invalid, External, Slack, Error, Dummy };

// Identity, equality and order use only id, which makeSymbol issues from 1 upwards. A default
// Symbol therefore has id 0, is never issued, and stays invalid.
struct Symbol {
    uint64_t id = 0;
    SymbolKind kind = SymbolKind::Invalid;
    bool valid() const { return kind != SymbolKind::Invalid; }
    bool restricted() const { return kind != SymbolKind::External; }
    bool pivotable() const { return kind == SymbolKind::Slack || kind == SymbolKind::Error; }
    bool operator<(const Symbol& other) const { return id < other.id; }
    bool operator==(const Symbol& other) const { return id == other.id; }
};

struct SymbolHash {
    size_t operator()(const Symbol& s) const { return std::hash<uint64_t>()(s.id); }
};

// Sparse row kept sorted by symbol id: merges are linear and iteration is deterministic.
class Row {
public:
    using Cell = std::pair<Symbol, double>;
    // The row's value when every parametric symbol is zero; for a basic row this is the basic
    // symbol's current value.
    double constant = 0.0;
    // Cells are sorted by ascending id and never hold a near-zero coefficient; every mutator keeps
    // both rules.
    std::vector<Cell> cells;

    explicit Row(double c = 0.0) : constant(c) {}

    double coefficientFor(Symbol s) const {
        auto it = find(s);
        return it != cells.end() && it->first == s ? it->second : 0.0;
    }
    // Adds to an existing coefficient and erases the cell when the sum cancels, so 2 plus -2
    // removes it. A new cell goes in at its lower_bound position, which keeps the sort.
    void insert(Symbol s, double coefficient) {
        auto it = find(s);
        if (it != cells.end() && it->first == s) {
            it->second += coefficient;
            if (nearZero(it->second)) cells.erase(it);
        } else if (!nearZero(coefficient)) {
            cells.insert(it, {s, coefficient});
        }
    }
    // Adds coefficient times other by one linear merge of the two sorted lists. For example, this
    // {x:1} with other {x:-1, y:2, constant 3} and coefficient 1 gives {y:2} with constant plus 3,
    // because the x cell cancels.
    void insert(const Row& other, double coefficient) {
        constant += other.constant * coefficient;
        std::vector<Cell> merged;
        merged.reserve(cells.size() + other.cells.size());
        auto a = cells.begin();
        auto b = other.cells.begin();
        while (a != cells.end() || b != other.cells.end()) {
            if (b == other.cells.end() || (a != cells.end() && a->first < b->first)) {
                merged.push_back(*a++);
            } else if (a == cells.end() || b->first < a->first) {
                double v = b->second * coefficient;
                if (!nearZero(v)) merged.push_back({b->first, v});
                ++b;
            } else {
                double v = a->second + b->second * coefficient;
                if (!nearZero(v)) merged.push_back({a->first, v});
                ++a;
                ++b;
            }
        }
        cells.swap(merged);
    }
    void remove(Symbol s) {
        auto it = find(s);
        if (it != cells.end() && it->first == s) cells.erase(it);
    }
    void reverseSign() {
        constant = -constant;
        for (auto& cell : cells) cell.second = -cell.second;
    }
    // Solves "0 = this" for s, making the row "s = ...".
    void solveFor(Symbol s) {
        // For 0 = c + a*s + rest, s = -(c + rest)/a, so everything else is scaled by -1/a. For
        // example, 0 = 4 + 2s - x becomes s = -2 + 0.5x. The caller must pass a symbol present in
        // the row, otherwise k divides by zero.
        double k = -1.0 / coefficientFor(s);
        remove(s);
        constant *= k;
        for (auto& cell : cells) cell.second *= k;
    }
    // Row was "lhs = this": turns it into "rhs = ..." .
    void solveFor(Symbol lhs, Symbol rhs) {
        // Folding lhs into the row gives "0 = row - lhs", which the one-argument overload then
        // solves for rhs.
        insert(lhs, -1.0);
        solveFor(rhs);
    }
    // Replaces s by row; returns whether s was present.
    bool substitute(Symbol s, const Row& row) {
        auto it = find(s);
        if (it == cells.end() || !(it->first == s)) return false;
        double coefficient = it->second;
        cells.erase(it);
        // Adds row scaled by s's old coefficient, so any other symbol that cancels disappears from
        // this row.
        insert(row, coefficient);
        return true;
    }

private:
    // Returns the first cell not below s; callers must still check that it is s.
    std::vector<Cell>::iterator find(Symbol s) {
        return std::lower_bound(cells.begin(), cells.end(), s,
                                [](const Cell& cell, Symbol key) { return cell.first < key; });
    }
    std::vector<Cell>::const_iterator find(Symbol s) const {
        return std::lower_bound(cells.begin(), cells.end(), s,
                                [](const Cell& cell, Symbol key) { return cell.first < key; });
    }
};

// The objective to minimise: one row per priority, strongest first.
class Objective {
public:
    // Ordered strongest first, so begin() is the level that decides every comparison. level()
    // creates an empty row the first time a priority is used.
    std::map<double, Row, std::greater<double>> levels;

    Row& level(double priority) { return levels[priority]; }

    void substitute(Symbol s, const Row& row) {
        for (auto& [priority, level] : levels) level.substitute(s, row);
    }
    void removeSymbol(Symbol s) {
        for (auto& [priority, level] : levels) level.remove(s);
    }
    // A symbol whose coefficient is lexicographically negative: the strongest level where it
    // is non-zero decides.
    Symbol entering() const {
        for (auto it = levels.begin(); it != levels.end(); ++it) {
            for (const auto& [symbol, coefficient] : it->second.cells) {
                // Dummies are skipped because they belong to required equalities and must stay at
                // zero.
                if (coefficient >= -epsilon || symbol.kind == SymbolKind::Dummy) continue;
                bool decided = true;
                // A negative coefficient only improves the objective if no stronger level sees the
                // symbol at all. Positive coefficients at weaker levels cannot outweigh it.
                for (auto higher = levels.begin(); higher != it; ++higher) {
                    if (!nearZero(higher->second.coefficientFor(symbol))) { decided = false; break; }
                }
                if (decided) return symbol;
            }
        }
        // An invalid symbol means no level can improve further, so the objective is optimal.
        return {};
    }
    // Lexicographic comparison of coefficient(a)/ka against coefficient(b)/kb.
    bool ratioLess(Symbol a, double ka, Symbol b, double kb) const {
        for (const auto& [priority, level] : levels) {
            double ra = level.coefficientFor(a) / ka;
            double rb = level.coefficientFor(b) / kb;
            // Levels that are equal within epsilon defer to the next weaker one. If every level
            // ties, a is not less than b.
            if (std::fabs(ra - rb) > epsilon) return ra < rb;
        }
        return false;
    }
};

// The symbols through which a constraint is found again after it is added. marker is its slack,
// dummy or first error symbol; other is the second error symbol of a preference. markerCoefficient
// is the sign marker entered the row with: +1 for <= and required equality, -1 for >= and
// preferred equality. shiftConstant divides by it.
struct Tag {
    Symbol marker;
    Symbol other;
    double markerCoefficient = 1.0;
};

}  // namespace

// ---- Handles -------------------------------------------------------------------------------

struct Variable::Data {
    std::string name;
    double value = 0.0;
};

// Each construction allocates new Data. Copies of a handle share it, and so share id() and
// value().
Variable::Variable(std::string name) : data(std::make_shared<Data>()) { data->name = std::move(name); }
double Variable::value() const { return data->value; }
const std::string& Variable::name() const { return data->name; }

// Reads the values last written by updateVariables, not a fresh solution.
double Expression::value() const {
    double result = constantValue;
    for (const auto& term : termList) result += term.coefficient * term.variable.value();
    return result;
}

// Concatenates terms without merging repeats; the Constraint constructor merges them.
Expression operator+(const Expression& a, const Expression& b) {
    std::vector<Term> terms = a.terms();
    terms.insert(terms.end(), b.terms().begin(), b.terms().end());
    return Expression(std::move(terms), a.constant() + b.constant());
}
Expression operator*(const Expression& a, double k) {
    std::vector<Term> terms = a.terms();
    for (auto& term : terms) term.coefficient *= k;
    return Expression(std::move(terms), a.constant() * k);
}
Expression operator*(double k, const Expression& a) { return a * k; }
Expression operator-(const Expression& a) { return a * -1.0; }
Expression operator-(const Expression& a, const Expression& b) { return a + (-b); }

struct Constraint::Data {
    Expression expression;
    Relation relation = Relation::Equal;
    double strength = strength::required;
};

// Repeated variables are merged by Data pointer, so x + 2x - y becomes 3x - y. A merge that
// cancels keeps a zero term, which createRow skips. A strength above required is clamped, so 1200
// is stored as 1000.
Constraint::Constraint(Expression expression, Relation relation, double strength)
    : data(std::make_shared<Data>()) {
    // Merge repeated variables so the row builder sees each once.
    std::vector<Term> merged;
    for (const auto& term : expression.terms()) {
        auto it = std::find_if(merged.begin(), merged.end(),
                               [&](const Term& t) { return t.variable.id() == term.variable.id(); });
        if (it != merged.end()) it->coefficient += term.coefficient;
        else merged.push_back(term);
    }
    data->expression = Expression(std::move(merged), expression.constant());
    data->relation = relation;
    data->strength = std::min(strength, strength::required);
}
const Expression& Constraint::expression() const { return data->expression; }
Relation Constraint::relation() const { return data->relation; }
double Constraint::strength() const { return data->strength; }

// Both sides move to the left, so "x <= y + 10" becomes "x - y - 10 <= 0" at required strength.
Constraint operator==(const Expression& lhs, const Expression& rhs) { return Constraint(lhs - rhs, Relation::Equal); }
Constraint operator<=(const Expression& lhs, const Expression& rhs) { return Constraint(lhs - rhs, Relation::LessOrEqual); }
Constraint operator>=(const Expression& lhs, const Expression& rhs) { return Constraint(lhs - rhs, Relation::GreaterOrEqual); }
// Allocates new Data, so the result is a separate constraint from c. The solver keys constraints
// by Data, so both could be added side by side.
Constraint operator|(const Constraint& c, double strength) { return Constraint(c.expression(), c.relation(), strength); }

// ---- Solver --------------------------------------------------------------------------------

struct Solver::Impl {
    // constant is the last value suggested for the edit variable, starting at 0; suggestValue
    // derives each shift from it. The edit constraint's own expression constant is never changed.
    struct EditInfo {
        Constraint constraint;
        Tag tag;
        double constant = 0.0;
    };
    struct ConstraintInfo {
        Constraint constraint;
        Tag tag;
    };
    // Everything a refused constraint must leave as it was.
    struct State {
        std::unordered_map<Symbol, Row, SymbolHash> rows;
        std::unordered_map<Variable::Data*, std::pair<Variable, Symbol>> variables;
        Objective objective;
        uint64_t nextId = 1;
    };

    // Only this part is saved and restored around phase one. constraints is written only after an
    // add has succeeded.
    State state;
    // Keyed by Data pointer, so every copy of a handle names the same installed constraint.
    std::map<Constraint::Data*, ConstraintInfo> constraints;
    std::map<Variable::Data*, EditInfo> edits;
    // Restricted basic symbols whose row constant went negative, waiting for dualOptimize. Entries
    // may be repeated or already repaired; dualOptimize skips those.
    std::vector<Symbol> infeasible;

    Symbol makeSymbol(SymbolKind kind) { return {state.nextId++, kind}; }

    // The first use of a variable creates its external symbol. The stored Variable copy keeps the
    // Data alive, so the raw pointer key stays valid. Entries are never removed, even when no
    // constraint uses the variable any more.
    Symbol symbolFor(const Variable& v) {
        auto it = state.variables.find(v.id());
        if (it != state.variables.end()) return it->second.second;
        Symbol s = makeSymbol(SymbolKind::External);
        state.variables.emplace(v.id(), std::make_pair(v, s));
        return s;
    }

    static bool isRequired(double strength) { return strength >= strength::required; }

    // Variables that are already basic are replaced by their rows, so the new row holds only
    // parametric symbols. For a <= constraint, "x - 10 + s = 0" with s >= 0 means x = 10 - s. A
    // preference adds an error symbol with the opposite sign and charges it at its own objective
    // level. A preferred equality gets two errors, one for each direction. A required equality
    // gets a dummy that must stay zero.
    Row createRow(const Constraint& c, Tag& tag) {
        const Expression& e = c.expression();
        Row row(e.constant());
        for (const auto& term : e.terms()) {
            if (nearZero(term.coefficient)) continue;
            Symbol s = symbolFor(term.variable);
            auto basic = state.rows.find(s);
            if (basic != state.rows.end()) row.insert(basic->second, term.coefficient);
            else row.insert(s, term.coefficient);
        }
        bool required = isRequired(c.strength());
        if (c.relation() != Relation::Equal) {
            double coefficient = c.relation() == Relation::LessOrEqual ? 1.0 : -1.0;
            tag.marker = makeSymbol(SymbolKind::Slack);
            tag.markerCoefficient = coefficient;
            row.insert(tag.marker, coefficient);
            if (!required) {
                tag.other = makeSymbol(SymbolKind::Error);
                row.insert(tag.other, -coefficient);
                state.objective.level(c.strength()).insert(tag.other, 1.0);
            }
        } else if (required) {
            tag.marker = makeSymbol(SymbolKind::Dummy);
            tag.markerCoefficient = 1.0;
            row.insert(tag.marker, 1.0);
        } else {
            tag.marker = makeSymbol(SymbolKind::Error);
            tag.other = makeSymbol(SymbolKind::Error);
            tag.markerCoefficient = -1.0;
            row.insert(tag.marker, -1.0);
            row.insert(tag.other, 1.0);
            Row& level = state.objective.level(c.strength());
            level.insert(tag.marker, 1.0);
            level.insert(tag.other, 1.0);
        }
        // The row equals zero, so flipping its sign keeps its meaning. A non-negative constant
        // means that a subject with a negative coefficient is solved to a value of at least zero.
        if (row.constant < 0.0) row.reverseSign();
        return row;
    }

    static Symbol chooseSubject(const Row& row, const Tag& tag) {
        for (const auto& [symbol, coefficient] : row.cells) {
            // An external symbol can take any value, so it can be the subject with no feasibility
            // concern. The first one in id order is chosen.
            if (symbol.kind == SymbolKind::External) return symbol;
        }
        // After the sign flip in createRow, a negative coefficient is what makes the solved marker
        // equal to constant/|coefficient|, which is at least zero.
        if (tag.marker.pivotable() && row.coefficientFor(tag.marker) < 0.0) return tag.marker;
        if (tag.other.pivotable() && row.coefficientFor(tag.other) < 0.0) return tag.other;
        return {};
    }

    // Also true for an empty row.
    static bool allDummies(const Row& row) {
        return std::all_of(row.cells.begin(), row.cells.end(),
                           [](const Row::Cell& cell) { return cell.first.kind == SymbolKind::Dummy; });
    }

    void substitute(Symbol s, const Row& row) {
        for (auto& [basic, r] : state.rows) {
            // Only restricted basics must stay non-negative; external rows may go negative freely.
            if (r.substitute(s, row) && basic.restricted() && r.constant < 0.0) infeasible.push_back(basic);
        }
        state.objective.substitute(s, row);
    }

    void pivot(Symbol entering, Symbol leaving) {
        // The leaving symbol's row "leaving = ..." is rewritten as "entering = ..." and
        // substituted everywhere else. The leaving symbol then becomes parametric with value zero.
        Row row = std::move(state.rows.at(leaving));
        state.rows.erase(leaving);
        row.solveFor(leaving, entering);
        substitute(entering, row);
        state.rows.emplace(entering, std::move(row));
    }

    // The restricted row that limits entering the most (minimum ratio).
    Symbol leavingRow(Symbol entering) const {
        double best = std::numeric_limits<double>::max();
        Symbol found;
        for (const auto& [basic, row] : state.rows) {
            // Unrestricted rows may go negative, so they never bound the entering symbol.
            if (!basic.restricted()) continue;
            double coefficient = row.coefficientFor(entering);
            if (coefficient >= 0.0) continue;
            // This ratio is how far entering can rise before this basic reaches zero. For rows s =
            // 4 - 2e and t = 9 - 3e, the ratios are 2 and 3, so s leaves. With the strict < test,
            // ties keep the first row met in the unordered map.
            double ratio = -row.constant / coefficient;
            if (ratio < best) {
                best = ratio;
                found = basic;
            }
        }
        return found;
    }

    void optimize(Objective& objective) {
        // Primal simplex. After pivotLimit pivots it stops without reporting, leaving the tableau
        // as the last pivot made it.
        for (int pivots = 0; pivots < pivotLimit; ++pivots) {
            Symbol entering = objective.entering();
            if (!entering.valid()) return;
            Symbol leaving = leavingRow(entering);
            if (!leaving.valid()) return;  // unbounded: cannot happen with error terms >= 0
            pivot(entering, leaving);
        }
    }

    // False when a row stays negative: the required constraints cannot all hold.
    bool dualOptimize() {
        bool feasible = true;
        for (int pivots = 0; !infeasible.empty(); ++pivots) {
            if (pivots == pivotLimit) {
                infeasible.clear();
                return false;
            }
            Symbol leaving = infeasible.back();
            infeasible.pop_back();
            auto it = state.rows.find(leaving);
            // Stale entries are skipped: the symbol is no longer basic, or its row was repaired by
            // an earlier pivot.
            if (it == state.rows.end() || it->second.constant >= 0.0) continue;
            Symbol entering;
            double enteringCoefficient = 0.0;
            for (const auto& [symbol, coefficient] : it->second.cells) {
                // Only a positive coefficient can raise the negative constant when that symbol
                // enters. The smallest lexicographic objective ratio is chosen so that the
                // objective stays optimal while feasibility is restored.
                if (coefficient <= 0.0 || symbol.kind == SymbolKind::Dummy) continue;
                if (!entering.valid() || state.objective.ratioLess(symbol, coefficient, entering, enteringCoefficient)) {
                    entering = symbol;
                    enteringCoefficient = coefficient;
                }
            }
            if (!entering.valid()) {
                // This row cannot be repaired. The remaining queue is still processed, and the
                // failure is reported at the end.
                feasible = false;
                continue;
            }
            pivot(entering, leaving);
        }
        return feasible;
    }

    // Phase one with an artificial variable for a row without an obvious subject.
    bool addWithArtificialVariable(const Row& row) {
        // The artificial symbol starts basic with the new row as its value. The phase objective
        // minimises that value at a single level.
        Symbol art = makeSymbol(SymbolKind::Slack);
        state.rows.emplace(art, row);
        Objective phase;
        phase.level(strength::required) = row;
        for (int pivots = 0; pivots < pivotLimit; ++pivots) {
            Symbol entering = phase.entering();
            if (!entering.valid()) break;
            Symbol leaving = leavingRow(entering);
            if (!leaving.valid()) break;
            Row moved = std::move(state.rows.at(leaving));
            state.rows.erase(leaving);
            moved.solveFor(leaving, entering);
            substitute(entering, moved);
            phase.substitute(entering, moved);
            state.rows.emplace(entering, std::move(moved));
        }
        // Phase one succeeds when the minimised row value reaches zero, that is, when the new
        // constraint can hold.
        bool success = nearZero(phase.levels.begin()->second.constant);
        auto it = state.rows.find(art);
        if (it != state.rows.end()) {
            Row artRow = std::move(it->second);
            state.rows.erase(it);
            // An artificial row with no cells has nothing left to pivot and is simply dropped.
            if (artRow.cells.empty()) return success;
            Symbol entering;
            for (const auto& [symbol, coefficient] : artRow.cells) {
                if (symbol.pivotable()) { entering = symbol; break; }
            }
            // With no slack or error symbol to pivot on, the artificial symbol cannot leave the
            // basis.
            if (!entering.valid()) return false;
            artRow.solveFor(art, entering);
            substitute(entering, artRow);
            state.rows.emplace(entering, std::move(artRow));
        }
        // The artificial symbol is now parametric at zero, so erasing its column leaves every
        // current value unchanged.
        for (auto& [basic, r] : state.rows) r.remove(art);
        state.objective.removeSymbol(art);
        return success;
    }

    // A null handle is UnknownConstraint, and a second add of the same Data is
    // DuplicateConstraint.
    SolverError add(const Constraint& c) {
        if (c.isNull()) return SolverError::UnknownConstraint;
        if (constraints.count(c.data.get())) return SolverError::DuplicateConstraint;
        bool required = isRequired(c.strength());
        Tag tag;
        Row row = createRow(c, tag);  // changes nothing but the objective of a preference
        Symbol subject = chooseSubject(row, tag);
        if (!subject.valid() && allDummies(row)) {
            // Only dummies remain, so the constraint is redundant or contradicts earlier required
            // equalities. For example, after required x == 3 gives x = 3 - d1, adding x == 5
            // yields the row 2 + d1 - d2. Its non-zero constant means it is refused.
            if (!nearZero(row.constant)) return SolverError::UnsatisfiableConstraint;
            // A zero constant means the row repeats what is already required; its dummy becomes
            // basic at zero.
            subject = tag.marker;
        }
        if (!subject.valid()) {
            // Phase one pivots the tableau: keep a copy to put back if the row is refused.
            State saved;
            // Preferences are not saved: createRow already changed their objective level, and they
            // always have error terms.
            if (required) saved = state;
            if (!addWithArtificialVariable(row)) {
                // Only a required row can fail here: preferences always have error terms.
                if (required) state = std::move(saved);
                infeasible.clear();
                return SolverError::UnsatisfiableConstraint;
            }
        } else {
            row.solveFor(subject);
            substitute(subject, row);
            state.rows.emplace(subject, std::move(row));
        }
        constraints.emplace(c.data.get(), ConstraintInfo{c, tag});
        // Substituting the new row can push other restricted rows negative. The dual pass repairs
        // them, and a second primal pass settles the objective.
        optimize(state.objective);
        if (!infeasible.empty()) {
            dualOptimize();
            optimize(state.objective);
        }
        return SolverError::None;
    }

    // Takes back the objective charge that createRow gave a preference's error symbol. If the
    // error is basic, its row expression is subtracted instead, because objective levels hold only
    // parametric symbols. Slack and dummy markers were never charged, so they return early and no
    // level is created for required strength.
    void removeErrorEffect(Symbol error, double strength) {
        if (error.kind != SymbolKind::Error) return;
        Row& level = state.objective.level(strength);
        auto basic = state.rows.find(error);
        if (basic != state.rows.end()) level.insert(basic->second, -1.0);
        else level.insert(error, -1.0);
    }

    // The row to pivot a parametric marker into before its constraint is dropped.
    Symbol markerLeavingRow(Symbol marker) const {
        // Preference order for the row: a restricted row with a negative coefficient at the
        // smallest ratio, then a restricted row with a positive coefficient at the smallest ratio,
        // then any unrestricted row.
        double r1 = std::numeric_limits<double>::max();
        double r2 = r1;
        Symbol first, second, third;
        for (const auto& [basic, row] : state.rows) {
            double c = row.coefficientFor(marker);
            if (c == 0.0) continue;
            if (!basic.restricted()) {
                third = basic;
            } else if (c < 0.0) {
                double r = -row.constant / c;
                if (r < r1) { r1 = r; first = basic; }
            } else {
                double r = row.constant / c;
                if (r < r2) { r2 = r; second = basic; }
            }
        }
        // Invalid when the marker appears in no row; remove then has nothing to pivot.
        return first.valid() ? first : second.valid() ? second : third;
    }

    SolverError remove(const Constraint& c) {
        auto it = constraints.find(c.data.get());
        if (it == constraints.end()) return SolverError::UnknownConstraint;
        Tag tag = it->second.tag;
        double strength = c.strength();
        // The constraint is forgotten before the tableau is edited. Later failures cannot restore
        // it, and remove reports no error past this point.
        constraints.erase(it);
        removeErrorEffect(tag.marker, strength);
        removeErrorEffect(tag.other, strength);
        // Erasing the marker's row together with the marker drops the constraint's equation from
        // the tableau.
        auto row = state.rows.find(tag.marker);
        if (row != state.rows.end()) {
            state.rows.erase(row);
        } else {
            Symbol leaving = markerLeavingRow(tag.marker);
            if (leaving.valid()) {
                pivot(tag.marker, leaving);
                state.rows.erase(tag.marker);
            }
        }
        if (!isRequired(strength)) {
            auto level = state.objective.levels.find(strength);
            // An emptied level is dropped, so entering and ratioLess stop scanning it. Levels that
            // still hold symbols from other constraints stay.
            if (level != state.objective.levels.end() && level->second.cells.empty()) state.objective.levels.erase(level);
        }
        optimize(state.objective);
        return SolverError::None;
    }

    // The constraint's expression constant moved by delta: substitute the marker, whose old
    // value absorbed the change, instead of rebuilding the row.
    bool shiftConstant(const Tag& tag, double delta) {
        // Moving the constant by delta is the same as shifting the marker by
        // delta/markerCoefficient. For example, with required x <= 10 as x = 10 - s, moving to x
        // <= 12 has delta -2 and k -2. The x row has -1 on s, so its constant rises by 2 and gives
        // x = 12 - s.
        double k = delta / tag.markerCoefficient;
        auto basic = state.rows.find(tag.marker);
        if (basic != state.rows.end()) {
            basic->second.constant -= k;
            if (basic->second.constant < 0.0) infeasible.push_back(tag.marker);
        } else {
            for (auto& [symbol, row] : state.rows) {
                double c = row.coefficientFor(tag.marker);
                if (c == 0.0) continue;
                row.constant += c * k;
                if (symbol.restricted() && row.constant < 0.0) infeasible.push_back(symbol);
            }
        }
        return dualOptimize();
    }

    SolverError changeConstant(const Constraint& c, double constant) {
        auto it = constraints.find(c.data.get());
        if (it == constraints.end()) return SolverError::UnknownConstraint;
        double delta = constant - c.expression().constant();
        // Nothing happens when the constant is unchanged.
        if (delta == 0.0) return SolverError::None;
        Tag tag = it->second.tag;
        // Writes through the shared Data, so every handle of the constraint sees the new constant.
        auto setConstant = [&](double value) {
            c.data->expression = Expression(c.expression().terms(), value);
        };
        double old = c.expression().constant();
        // A basic dummy marker has no column in other rows to carry the shift, so the constraint
        // is removed and added again instead.
        if (tag.marker.kind == SymbolKind::Dummy && state.rows.count(tag.marker)) {
            // A dummy row holds only dummies: the change is a new constraint or a conflict.
            remove(c);
            setConstant(constant);
            SolverError error = add(c);
            // On refusal, the old constant is restored and the constraint re-added, so it stays
            // installed as before.
            if (error != SolverError::None) {
                setConstant(old);
                add(c);
            }
            return error;
        }
        setConstant(constant);
        // If the dual pass cannot restore feasibility, the constant and every shifted row are put
        // back, and the queue is cleared first so stale entries are not repaired.
        if (!shiftConstant(tag, delta)) {
            setConstant(old);
            infeasible.clear();
            shiftConstant(tag, -delta);
            return SolverError::UnsatisfiableConstraint;
        }
        optimize(state.objective);
        return SolverError::None;
    }
};

Solver::Solver() : impl(std::make_unique<Impl>()) {}
Solver::~Solver() = default;

SolverError Solver::addConstraint(const Constraint& constraint) { return impl->add(constraint); }
SolverError Solver::removeConstraint(const Constraint& constraint) { return impl->remove(constraint); }
bool Solver::hasConstraint(const Constraint& constraint) const {
    // A null handle is never installed.
    return !constraint.isNull() && impl->constraints.count(constraint.data.get()) > 0;
}

SolverError Solver::addEditVariable(const Variable& variable, double strength) {
    if (impl->edits.count(variable.id())) return SolverError::DuplicateEditVariable;
    if (Impl::isRequired(strength)) return SolverError::BadRequiredStrength;
    // An edit variable is a preferred "variable == 0" at the given strength. Until the first
    // suggestValue it pulls the variable toward zero. Required strength is refused first, so every
    // edit constraint has error terms.
    Constraint c(Expression(variable), Relation::Equal, strength);
    SolverError error = impl->add(c);
    if (error != SolverError::None) return error;
    impl->edits.emplace(variable.id(), Impl::EditInfo{c, impl->constraints.at(c.data.get()).tag, 0.0});
    return SolverError::None;
}

SolverError Solver::removeEditVariable(const Variable& variable) {
    auto it = impl->edits.find(variable.id());
    if (it == impl->edits.end()) return SolverError::UnknownEditVariable;
    Constraint c = it->second.constraint;
    impl->edits.erase(it);
    // The edit entry is erased before its constraint is removed.
    return impl->remove(c);
}

bool Solver::hasEditVariable(const Variable& variable) const { return impl->edits.count(variable.id()) > 0; }

SolverError Solver::suggestValue(const Variable& variable, double value) {
    auto it = impl->edits.find(variable.id());
    if (it == impl->edits.end()) return SolverError::UnknownEditVariable;
    // The edit constraint is "variable - value == 0": its constant moves by -(value - old).
    double delta = value - it->second.constant;
    it->second.constant = value;
    // Only the tableau's rows shift; dualOptimize keeps the solution optimal as it repairs
    // feasibility. For example, suggesting 120 and then 100 shifts by -120 and then by +20.
    if (delta != 0.0) impl->shiftConstant(it->second.tag, -delta);
    return SolverError::None;
}

SolverError Solver::changeConstant(const Constraint& constraint, double constant) {
    return impl->changeConstant(constraint, constant);
}

void Solver::updateVariables() {
    for (auto& [data, entry] : impl->state.variables) {
        auto row = impl->state.rows.find(entry.second);
        // Basic variables take their row constant; parametric ones are zero in the current basic
        // solution. Variables whose constraints are all gone are still written, since the map
        // never shrinks.
        data->value = row != impl->state.rows.end() ? row->second.constant : 0.0;
    }
}

void Solver::reset() {
    // Drops every constraint, edit variable and symbol. Existing Variable handles keep the values
    // they last received.
    impl = std::make_unique<Impl>();
}

}  // namespace ui::cassowary

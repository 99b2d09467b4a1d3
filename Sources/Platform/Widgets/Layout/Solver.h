#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

// An incremental Cassowary solver for linear equalities and inequalities with priorities,
// written for the constraint layout. Variables, expressions and constraints are cheap handles.
namespace ui::cassowary {

// Priorities, as in the layout: 1000 is required; anything lower is preferred, stronger first.
// Priorities are compared exactly (lexicographically), never blended: any violation of a 999
// constraint costs more than any violation of all 998 ones together.
namespace strength {
constexpr double required = 1000.0;
constexpr double high = 750.0;
constexpr double low = 250.0;
}  // namespace strength

class Variable {
public:
    explicit Variable(std::string name = {});
    double value() const;
    const std::string& name() const;
    // No comparison operators: "a == b" on variables builds a constraint. Compare id().

    struct Data;  // the solver writes value here
    Data* id() const { return data.get(); }

private:
    std::shared_ptr<Data> data;
    friend class Solver;
};

struct Term {
    Variable variable;
    double coefficient = 1.0;
};

// sum(coefficient * variable) + constant
class Expression {
public:
    Expression(double constant = 0.0) : constantValue(constant) {}
    Expression(const Variable& v, double coefficient = 1.0) { termList.push_back({v, coefficient}); }
    Expression(std::vector<Term> terms, double constant) : termList(std::move(terms)), constantValue(constant) {}

    const std::vector<Term>& terms() const { return termList; }
    double constant() const { return constantValue; }
    double value() const;

private:
    std::vector<Term> termList;
    double constantValue = 0.0;
};

Expression operator+(const Expression& a, const Expression& b);
Expression operator-(const Expression& a, const Expression& b);
Expression operator*(const Expression& a, double k);
Expression operator*(double k, const Expression& a);
Expression operator-(const Expression& a);

enum class Relation { Equal, LessOrEqual, GreaterOrEqual };

// expression (relation) 0, at a strength (priority).
class Constraint {
public:
    Constraint() = default;
    Constraint(Expression expression, Relation relation, double strength = strength::required);

    const Expression& expression() const;
    Relation relation() const;
    double strength() const;
    bool isNull() const { return !data; }
    bool operator==(const Constraint& other) const { return data == other.data; }
    bool operator<(const Constraint& other) const { return data < other.data; }

private:
    struct Data;
    std::shared_ptr<Data> data;
    friend class Solver;
};

// Builders: lhs == rhs, lhs <= rhs, lhs >= rhs.
Constraint operator==(const Expression& lhs, const Expression& rhs);
Constraint operator<=(const Expression& lhs, const Expression& rhs);
Constraint operator>=(const Expression& lhs, const Expression& rhs);
Constraint operator|(const Constraint& c, double strength);  // same constraint at another strength

enum class SolverError { None, DuplicateConstraint, UnsatisfiableConstraint, UnknownConstraint,
                         DuplicateEditVariable, UnknownEditVariable, BadRequiredStrength };

class Solver {
public:
    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    // Required constraints that conflict are refused (UnsatisfiableConstraint) and leave the
    // solver as it was; non-required ones are satisfied as well as their strengths allow.
    SolverError addConstraint(const Constraint& constraint);
    SolverError removeConstraint(const Constraint& constraint);
    bool hasConstraint(const Constraint& constraint) const;

    // Moves a constraint's expression constant in place (every handle of it sees the new
    // constant). A required change that cannot hold is refused and undone.
    SolverError changeConstant(const Constraint& constraint, double constant);

    // Edit variables: suggest values repeatedly without re-solving from scratch (a changed
    // constant is a remove + add, or an edit variable).
    SolverError addEditVariable(const Variable& variable, double strength);
    SolverError removeEditVariable(const Variable& variable);
    bool hasEditVariable(const Variable& variable) const;
    SolverError suggestValue(const Variable& variable, double value);

    // Writes the current solution into every variable's value().
    void updateVariables();
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace ui::cassowary

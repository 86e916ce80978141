#include "analysis/formula/FormulaEvaluator.h"

#include <exprtk.hpp>

#include <exception>
#include <vector>

namespace {

using SymbolTable = exprtk::symbol_table<double>;
using Expression = exprtk::expression<double>;
using Parser = exprtk::parser<double>;

// One iteration budget shared by every loop of an evaluation, so nested loops cannot
// multiply it. Reaching it ends each running loop without throwing.
class LoopBudget : public exprtk::loop_runtime_check
{
public:
    LoopBudget()
    {
        loop_set = e_all_loops;
        max_loop_iterations = FormulaEvaluator::maxLoopIterations;
    }

    void reset()
    {
        iterations = 0;
        exceeded = false;
    }

    bool isExceeded() const { return exceeded; }

    bool check() override { return ++iterations <= max_loop_iterations; }

    void handle_runtime_violation(const violation_context &) override { exceeded = true; }

private:
    quint64 iterations = 0;
    bool exceeded = false;
};

// Reading outside a formula's own vector would read foreign memory: refuse the access (the
// engine then reads the vector's first element) and remember it.
class VectorGuard : public exprtk::vector_access_runtime_check
{
public:
    void reset() { violated = false; }

    bool isViolated() const { return violated; }

    bool handle_runtime_violation(violation_context &) override
    {
        violated = true;
        return false;
    }

private:
    bool violated = false;
};

} // namespace

struct FormulaEvaluator::Private
{
    // The guards outlive the parser and the expressions, which point at them.
    LoopBudget loopBudget;
    VectorGuard vectorGuard;
    SymbolTable symbols;
    Parser parser;
    std::vector<Expression> expressions;
};

FormulaEvaluator::FormulaEvaluator()
    : d(std::make_unique<Private>())
{
    d->symbols.add_constants();
    d->parser.register_loop_runtime_check(d->loopBudget);
    d->parser.register_vector_access_runtime_check(d->vectorGuard);
}

FormulaEvaluator::~FormulaEvaluator() = default;

bool FormulaEvaluator::addVariable(const QString &name, double *value)
{
    return d->symbols.add_variable(name.toStdString(), *value);
}

// The engine reports what it can through return values; what it throws (out of memory for a
// huge vector, above all) is turned into a failure here, so it never reaches the caller.
int FormulaEvaluator::compile(const QString &formula)
{
    try {
        Expression expression;
        expression.register_symbol_table(d->symbols);
        if (!d->parser.compile(formula.toStdString(), expression))
            return -1;
        d->expressions.push_back(expression);
        return int(d->expressions.size()) - 1;
    } catch (const std::exception &) {
        return -1;
    }
}

FormulaEvaluator::Status FormulaEvaluator::evaluate(int handle, double *result)
{
    d->loopBudget.reset();
    d->vectorGuard.reset();
    double value = 0.0;
    try {
        value = d->expressions.at(std::size_t(handle)).value();
    } catch (const std::exception &) {
        return Status::Failed;
    }
    if (d->loopBudget.isExceeded())
        return Status::LoopLimitReached;
    if (d->vectorGuard.isViolated())
        return Status::IndexOutOfRange;
    *result = value;
    return Status::Ok;
}

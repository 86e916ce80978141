#pragma once

#include <QString>

#include <memory>

// Compiles formulas over named variables that are bound by reference and evaluates them.
// The expression engine is hidden here, so only one translation unit has to compile it.
// Names are case-insensitive, and the standard constants (pi, epsilon, inf) are known.
//
// Every evaluation is guarded: the loops of one evaluation together run at most
// maxLoopIterations times, so a formula such as "while (true) {}" cannot freeze the program,
// and an index outside a formula's own vector is refused instead of reading foreign memory.
// A formula that trips either guard stops, and evaluate() says which guard it was.
class FormulaEvaluator
{
public:
    static constexpr quint64 maxLoopIterations = 100000;

    enum class Status { Ok, LoopLimitReached, IndexOutOfRange, Failed };

    FormulaEvaluator();
    ~FormulaEvaluator();
    FormulaEvaluator(const FormulaEvaluator &) = delete;
    FormulaEvaluator &operator=(const FormulaEvaluator &) = delete;

    // Binds name to *value; every evaluation reads the value at that moment, and a formula may
    // assign to it. Add the variables before the first compile(). False for a name that is
    // not a valid variable name or is taken already.
    bool addVariable(const QString &name, double *value);

    // Compiles one more formula; returns its handle (0, 1, ...) or -1 when it does not compile
    // (or cannot be built, such as a vector larger than the memory there is).
    int compile(const QString &formula);

    // Evaluates a compiled formula into *result. When a guard stopped it, or it failed, the
    // value is meaningless and *result is left alone.
    Status evaluate(int handle, double *result);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

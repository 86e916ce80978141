#pragma once

#include <QString>

#include <memory>

// Compiles formulas over named variables that are bound by reference and evaluates them.
// The expression engine is hidden here, so only one translation unit has to compile it.
// Names are case-insensitive, and the standard constants (pi, epsilon, inf) are known.
// Formulas work on numbers and vectors of numbers only: the engine's strings are left out,
// since no variable is a string and their ranges are not checked against their bounds.
//
// Every formula is bounded, so no formula, however written, can freeze the program or
// exhaust its memory: a formula is at most maxFormulaLength characters long, a vector it
// declares at most maxVectorSize elements, by a size that numbers, constants and the sizes of
// the vectors declared before it fix; the loops of one evaluation together run at most
// maxLoopIterations times; and compiling and evaluating all formulas of one evaluator
// together may take at most the time budget (checked during loops and after each
// evaluation). An index outside a formula's own vector is refused instead of reading
// foreign memory, a vector stored in a shorter one fills only the elements that one has, and
// one stored in a longer one sets only the elements it has. The two branches of a conditional
// that are vectors must be of one length, so that its value is the chosen vector, whatever was
// evaluated before. Every evaluation starts as the first one after compiling would: the
// variables a formula declares are zeros again, as compiling leaves them, so a value never
// depends on the evaluations before it. Whatever the engine throws stays inside:
// compile() and evaluate() report it as a failure.
// A formula that trips a guard stops, and compile() or evaluate() says which; a refused one
// keeps no memory.
//
// Numbers in a formula are read as the nearest double, independent of the system's locale.
class FormulaEvaluator
{
public:
    static constexpr quint64 maxLoopIterations = 100000;
    static constexpr int maxFormulaLength = 4000;
    static constexpr int maxVectorSize = 10000;
    static constexpr qint64 defaultTimeBudgetMs = 15000;

    enum class Status { Ok, LoopLimitReached, IndexOutOfRange, TimeLimitReached, Failed };
    enum class CompileError { None, Syntax, TooLong, BadVectorSize, UnequalVectorBranches, TimeLimitReached, Failed };

    // Why a formula did not compile. For UnequalVectorBranches, the lengths of the two branches
    // in the order they are written; Failed is a fault of the engine, not of the formula.
    struct CompileFailure
    {
        CompileError error = CompileError::None;
        int firstBranchLength = 0;
        int secondBranchLength = 0;
    };

    FormulaEvaluator();
    ~FormulaEvaluator();
    FormulaEvaluator(const FormulaEvaluator &) = delete;
    FormulaEvaluator &operator=(const FormulaEvaluator &) = delete;

    // Binds name to *value; every evaluation reads the value at that moment, and a formula may
    // assign to it. Add the variables before the first compile(). False for a name that is
    // not a valid variable name or is taken already.
    bool addVariable(const QString &name, double *value);

    // The time that compiling and evaluating may take together, from now on.
    void setTimeBudget(qint64 milliseconds);

    // Compiles one more formula; returns its handle (0, 1, ...) or -1 when it does not compile
    // (or cannot be built, such as when memory runs out), with the reason in *failure.
    int compile(const QString &formula, CompileFailure *failure = nullptr);

    // Evaluates a compiled formula into *result. When a guard stopped it, or it failed (the
    // engine threw), the value is meaningless and *result is left alone. Once the time budget
    // is spent, every evaluation says so.
    Status evaluate(int handle, double *result);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// libFuzzer target for the formula evaluator: every input is a formula as typed into the custom
// screener. It is compiled over the screener's fifteen variables and evaluated for a few sets
// of their values, ordinary ones and the extremes a market file can hold: by one evaluator in
// turn, and by a new one for each set alone, which must agree. Built and run by
// scripts/fuzz-formula.sh with AddressSanitizer and UndefinedBehaviorSanitizer.
#include "analysis/formula/FormulaEvaluator.h"

#include <QString>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int variableCount = 15;
const char *const variableNames[variableCount] = {"O",   "C",   "H",    "L",   "V",     "MA5", "MA10", "DIF",
                                                  "DEA", "MACD", "RSI", "OBV", "UPPER", "MID", "LOWER"};

using Values = std::array<double, variableCount>;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();
const Values valueSets[] = {
    {10.0, 10.5, 11.0, 9.5, 268.0, 10.2, 9.9, 0.12, 0.08, 0.08, 61.5, 1118.0, 11.4, 10.1, 8.8},
    {},
    {nan, nan, nan, nan, 0.0, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan},
    {1e308, -1e308, inf, -inf, 9.2e18, 4.9e-324, -4.9e-324, 1e20, -1e20, 0.5, 100.0, -9.2e18, 1e-300, -0.0,
     2147483648.0},
};

// The evaluator over `values`, with the formula compiled: its handle, or -1. The evaluator
// reports whatever the engine throws as a failure, so that the program goes on; no formula
// should make it throw, so here that is a finding.
int prepare(FormulaEvaluator *evaluator, Values *values, const QString &formula,
            FormulaEvaluator::CompileFailure *failure)
{
    // Enough for the loop limit to be the guard that stops a loop, little enough for the fuzzer.
    evaluator->setTimeBudget(500);
    for (int i = 0; i < variableCount; ++i)
        evaluator->addVariable(QString::fromLatin1(variableNames[i]), &(*values)[std::size_t(i)]);
    const int handle = evaluator->compile(formula, failure);
    if (failure->error == FormulaEvaluator::CompileError::Failed)
        std::abort();
    return handle;
}

struct Outcome
{
    FormulaEvaluator::Status status = FormulaEvaluator::Status::Ok;
    double value = 0.0;
};

Outcome evaluate(FormulaEvaluator *evaluator, int handle)
{
    Outcome outcome;
    outcome.status = evaluator->evaluate(handle, &outcome.value);
    if (outcome.status == FormulaEvaluator::Status::Failed)
        std::abort();
    return outcome;
}

// The same status and, where there is one, the same value to the bit; any NaN is as good as another.
bool same(const Outcome &a, const Outcome &b)
{
    if (a.status != b.status)
        return false;
    if (a.status != FormulaEvaluator::Status::Ok || (std::isnan(a.value) && std::isnan(b.value)))
        return true;
    return std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

} // namespace

// One evaluator judges the sets of values in turn, as the screener judges items; each set must
// come out as a new evaluator gives it alone, whatever the sets before left behind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString formula = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    Values values{};
    FormulaEvaluator evaluator;
    FormulaEvaluator::CompileFailure failure;
    const int handle = prepare(&evaluator, &values, formula, &failure);
    if (handle < 0)
        return 0;
    for (const Values &set : valueSets) {
        values = set;
        const Outcome inTurn = evaluate(&evaluator, handle);
        if (inTurn.status == FormulaEvaluator::Status::TimeLimitReached)
            break;

        Values aloneValues = set;
        FormulaEvaluator aloneEvaluator;
        const int aloneHandle = prepare(&aloneEvaluator, &aloneValues, formula, &failure);
        if (failure.error == FormulaEvaluator::CompileError::TimeLimitReached)
            break;
        if (aloneHandle < 0)
            std::abort(); // compiled once, refused the next time
        const Outcome alone = evaluate(&aloneEvaluator, aloneHandle);
        if (alone.status == FormulaEvaluator::Status::TimeLimitReached)
            break;
        if (!same(inTurn, alone))
            std::abort();
    }
    return 0;
}

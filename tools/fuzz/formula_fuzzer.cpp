// libFuzzer target for the formula evaluator: every input is a formula as typed into the custom
// screener. It is compiled over the screener's fifteen variables and evaluated for a few sets
// of their values, ordinary ones and the extremes a market file can hold. Built and run by
// scripts/fuzz-formula.sh with AddressSanitizer and UndefinedBehaviorSanitizer.
#include "analysis/formula/FormulaEvaluator.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Values values{};
    FormulaEvaluator evaluator;
    // Enough for the loop limit to be the guard that stops a loop, little enough for the fuzzer.
    evaluator.setTimeBudget(500);
    for (int i = 0; i < variableCount; ++i)
        evaluator.addVariable(QString::fromLatin1(variableNames[i]), &values[std::size_t(i)]);
    // The evaluator reports whatever the engine throws as a failure, so that the program goes
    // on; no formula should make it throw, so here that is a finding.
    FormulaEvaluator::CompileFailure failure;
    const int handle = evaluator.compile(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)), &failure);
    if (failure.error == FormulaEvaluator::CompileError::Failed)
        std::abort();
    if (handle < 0)
        return 0;
    for (const Values &set : valueSets) {
        values = set;
        double result = 0.0;
        const FormulaEvaluator::Status status = evaluator.evaluate(handle, &result);
        if (status == FormulaEvaluator::Status::Failed)
            std::abort();
        if (status == FormulaEvaluator::Status::TimeLimitReached)
            break;
    }
    return 0;
}

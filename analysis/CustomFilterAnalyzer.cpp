/*
 * Screens the whole market by each item's last K-line against an ordered list of conditions, each
 * either a field, operator and value row or a formula. analyze() first compiles every formula into
 * a handle on one FormulaEvaluator whose variables point into a single FormulaVariables object.
 * For each item it computes the indicators of the filtered series, rewrites those variables, and
 * tests the conditions in order, stopping at the first that fails. A compile or evaluation failure
 * ends the whole run with an error that quotes the formula and leaves no results. Matches are
 * sorted by last volume, largest first, and written to the table.
 */
#include "analysis/CustomFilterAnalyzer.h"

#include "analysis/NumericTableWidgetItem.h"
#include "analysis/formula/FormulaEvaluator.h"
#include "data/GoodsNameResolver.h"

#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace {

// RSI needs this many differences to seed its averages, so it stays 0 for series of 14 K-lines or
// fewer.
constexpr int rsiPeriod = 14;
// The Bollinger middle band is the mean of this many last closes.
constexpr int bollPeriod = 20;
// Items whose last open is at or below this are skipped, which keeps the change ratio's divisor
// positive.
constexpr double minOpen = 0.0001;
// Equal matches within this absolute distance: 5.00005 equals 5, while 5.0002 does not.
constexpr double equalTolerance = 0.0001;
// Volume column of the table, used as the final sort column to agree with the sort of results.
constexpr int volumeColumn = 4;

// The values a formula sees while one item is judged, taken at its last K-line.
struct FormulaVariables
{
    double open = 0.0;
    double close = 0.0;
    double high = 0.0;
    double low = 0.0;
    double volume = 0.0;
    double ma5 = 0.0;
    double ma10 = 0.0;
    double dif = 0.0;
    double dea = 0.0;
    double macd = 0.0;
    double rsi = 0.0;
    double obv = 0.0;
    double upper = 0.0;
    double mid = 0.0;
    double lower = 0.0;

    // Hands the evaluator the address of each member under its formula name; analyze() then only
    // calls set() per item and keeps this object alive next to the evaluator.
    void bind(FormulaEvaluator &evaluator)
    {
        // O, C, H, L and V name the last K-line's values; the rest name the indicators.
        const std::pair<const char *, double *> bindings[] = {
            {"O", &open},   {"C", &close},       {"H", &high},   {"L", &low},
            {"V", &volume}, {"MA5", &ma5},       {"MA10", &ma10}, {"DIF", &dif},
            {"DEA", &dea},  {"MACD", &macd},     {"RSI", &rsi},  {"OBV", &obv},
            {"UPPER", &upper}, {"MID", &mid},    {"LOWER", &lower},
        };
        for (const auto &binding : bindings)
            evaluator.addVariable(QLatin1String(binding.first), binding.second);
    }

    // Copies the last K-line and the indicators into the bound members, turning the volume into a
    // double.
    void set(const KLineData &last, const IndicatorValues &indicators)
    {
        open = last.open;
        close = last.close;
        high = last.high;
        low = last.low;
        volume = double(last.volume);
        ma5 = indicators.ma5;
        ma10 = indicators.ma10;
        dif = indicators.dif;
        dea = indicators.dea;
        macd = indicators.macd;
        rsi = indicators.rsi;
        obv = indicators.obv;
        upper = indicators.upper;
        mid = indicators.mid;
        lower = indicators.lower;
    }
};

// A zero or negative open gives 0 instead of an infinite or sign-flipped ratio.
double ratioToOpen(double amount, double open)
{
    return open > 0.0 ? amount / open : 0.0;
}

// The value a condition row tests; NaN for an unknown field, so that every comparison fails.
double fieldValue(int fieldIndex, const KLineData &last, const IndicatorValues &indicators)
{
    // fieldIndex is cast straight to FilterField; an index that matches no enumerator skips the
    // switch and reaches the NaN below.
    switch (FilterField(fieldIndex)) {
    case FilterField::Volume: return double(last.volume);
    case FilterField::Open: return last.open;
    case FilterField::Close: return last.close;
    case FilterField::High: return last.high;
    case FilterField::Low: return last.low;
    // Change and amplitude are fractions of the open: open 10 and close 10.5 give 0.05.
    case FilterField::ChangePct: return ratioToOpen(last.close - last.open, last.open);
    case FilterField::AmplitudePct: return ratioToOpen(last.high - last.low, last.open);
    case FilterField::MA5: return indicators.ma5;
    case FilterField::MA10: return indicators.ma10;
    case FilterField::MACD: return indicators.macd;
    case FilterField::DIF: return indicators.dif;
    case FilterField::DEA: return indicators.dea;
    case FilterField::RSI: return indicators.rsi;
    case FilterField::BollUpper: return indicators.upper;
    case FilterField::BollMid: return indicators.mid;
    case FilterField::BollLower: return indicators.lower;
    case FilterField::OBV: return indicators.obv;
    }
    return std::nan("");
}

// Comparisons with NaN are false, so a NaN value fails every operator.
bool rowPasses(const FilterCondition &condition, const KLineData &last,
               const IndicatorValues &indicators)
{
    const double x = fieldValue(condition.fieldIndex, last, indicators);
    switch (FilterOperator(condition.opIndex)) {
    case FilterOperator::Greater: return x > condition.value;
    case FilterOperator::Less: return x < condition.value;
    case FilterOperator::Equal: return std::abs(x - condition.value) < equalTolerance;
    // Between is inclusive at both ends; reversed bounds (value above maxValue) match nothing.
    case FilterOperator::Between: return condition.value <= x && x <= condition.maxValue;
    }
    // An unknown operator index fails the row.
    return false;
}

// A formula too long to run is also too long to show whole.
QString quotedFormula(const QString &formula)
{
    // A formula longer than 200 characters is cut to its first 200 and ends with an ellipsis.
    constexpr int shownLength = 200;
    const QString shown = formula.size() > shownLength ? formula.left(shownLength) + QStringLiteral("…")
                                                       : formula;
    // The quoted formula starts on its own line after the error text.
    return QStringLiteral("\n\"") + shown + QLatin1Char('"');
}

QString timeLimitText(qint64 budgetMs)
{
    // The budget in milliseconds is rounded up to whole seconds: 1500 ms shows as 2, and 15000 ms
    // as 15.
    return QStringLiteral("公式计算时间过长（超过 %1 秒），已停止筛选: ").arg((budgetMs + 999) / 1000);
}

QString compileErrorText(const FormulaEvaluator::CompileFailure &failure, qint64 budgetMs)
{
    // Each failure kind gets its own message; None, Syntax and any value not listed fall through
    // to the syntax message.
    switch (failure.error) {
    case FormulaEvaluator::CompileError::TooLong:
        // The limits in these messages come from the evaluator's own constants rather than copies.
        return QStringLiteral("公式过长（超过 %1 个字符），已停止筛选: ").arg(FormulaEvaluator::maxFormulaLength);
    case FormulaEvaluator::CompileError::BadVectorSize:
        return QStringLiteral("公式中的数组大小须为 1 到 %1 之间的整数，已停止筛选: ")
            .arg(FormulaEvaluator::maxVectorSize);
    case FormulaEvaluator::CompileError::UnequalVectorBranches:
        return QStringLiteral("公式中条件的两个分支是长度不同的数组（%1 与 %2 个元素），须长度相同，已停止筛选: ")
            .arg(failure.firstBranchLength)
            .arg(failure.secondBranchLength);
    case FormulaEvaluator::CompileError::TimeLimitReached:
        return timeLimitText(budgetMs);
    case FormulaEvaluator::CompileError::Failed:
        return QStringLiteral("公式无法编译，已停止筛选: ");
    case FormulaEvaluator::CompileError::None:
    case FormulaEvaluator::CompileError::Syntax:
        break;
    }
    return QStringLiteral("公式语法错误，请检查变量名或符号: ");
}

QString evaluationErrorText(FormulaEvaluator::Status status, qint64 budgetMs)
{
    // Ok, Failed and any unlisted status get the generic message; analyze() only calls this for a
    // status other than Ok.
    switch (status) {
    case FormulaEvaluator::Status::LoopLimitReached:
        return QStringLiteral("公式运行时间过长（循环超过 %1 次），已停止筛选: ")
            .arg(FormulaEvaluator::maxLoopIterations);
    case FormulaEvaluator::Status::IndexOutOfRange:
        return QStringLiteral("公式访问的数组下标越界，已停止筛选: ");
    case FormulaEvaluator::Status::TimeLimitReached:
        return timeLimitText(budgetMs);
    case FormulaEvaluator::Status::Ok:
    case FormulaEvaluator::Status::Failed:
        break;
    }
    return QStringLiteral("公式无法计算，已停止筛选: ");
}

} // namespace

// The budget starts at the evaluator's default until setFormulaTimeBudget() changes it.
CustomFilterAnalyzer::CustomFilterAnalyzer(QObject *parent)
    : IAnalyzer(parent), formulaTimeBudgetMs(FormulaEvaluator::defaultTimeBudgetMs)
{
}

QString CustomFilterAnalyzer::name() const
{
    return QStringLiteral("自定义超级筛选器");
}

QString CustomFilterAnalyzer::description() const
{
    return QStringLiteral("界面条件组合与原生公式解析双引擎，按最新一根K线筛选全市场饰品。");
}

QTableWidget *CustomFilterAnalyzer::resultWidget()
{
    return resultTable.getOrCreate([this] { setupTable(); });
}

void CustomFilterAnalyzer::setResultWidget(QTableWidget *table)
{
    resultTable.hand(table, [this] { setupTable(); });
}

void CustomFilterAnalyzer::setFormulaTimeBudget(qint64 milliseconds)
{
    formulaTimeBudgetMs = milliseconds;
}

void CustomFilterAnalyzer::setConditions(const QList<FilterCondition> &list)
{
    conditions = list;
}

// Every indicator is taken at the last K-line after a single forward pass; an empty series returns
// all zeros.
IndicatorValues CustomFilterAnalyzer::computeIndicators(const QVector<KLineData> &series) const
{
    IndicatorValues values;
    const int n = series.size();
    if (n == 0)
        return values;
    const KLineData *k = series.constData();

    // One pass from the first K-line. Both MACD averages start at the first close, so the
    // first step leaves them there; the averages are moved by a share of the distance to the
    // close, which keeps a flat series exactly flat.
    double ema12 = k[0].close;
    double ema26 = k[0].close;
    // For a one-K-line series the loop never runs, so DIF, DEA, MACD and OBV stay 0.
    double dif = 0.0;
    double dea = 0.0;
    double avgGain = 0.0;
    double avgLoss = 0.0;
    double obv = 0.0;
    constexpr double keepShare = double(rsiPeriod - 1) / rsiPeriod;
    constexpr double newShare = 1.0 / rsiPeriod;
    for (int i = 1; i < n; ++i) {
        const double close = k[i].close;
        const double previous = k[i - 1].close;

        // Each smoothing factor is 2 / (N + 1) for N = 12, 26 and 9.
        ema12 += (close - ema12) * (2.0 / 13.0);
        ema26 += (close - ema26) * (2.0 / 27.0);
        dif = ema12 - ema26;
        dea += (dif - dea) * (2.0 / 10.0);

        // RSI: the first fourteen differences seed plain averages, later ones smooth them
        // (Wilder). NaN differences are not positive, so they reach the losses in the seed.
        const double change = close - previous;
        // Example: with 20 K-lines, steps 1 to 14 seed the sums, which are divided by 14 at step
        // 14, and steps 15 to 19 smooth them; with 14 K-lines or fewer the division never happens
        // and RSI is left at 0.
        if (i <= rsiPeriod) {
            if (change > 0.0)
                avgGain += change;
            else
                avgLoss -= change;
            if (i == rsiPeriod) {
                avgGain /= rsiPeriod;
                avgLoss /= rsiPeriod;
            }
        } else {
            // (average x 13 + new) / 14, with the division taken out of the loop-carried chain.
            avgGain = avgGain * keepShare + std::max(change, 0.0) * newShare;
            avgLoss = avgLoss * keepShare + std::max(-change, 0.0) * newShare;
        }

        // OBV adds the volume on a higher close and subtracts it on a lower one; an unchanged
        // close leaves it as it is.
        if (close > previous)
            obv += double(k[i].volume);
        else if (close < previous)
            obv -= double(k[i].volume);
    }
    values.dif = dif;
    values.dea = dea;
    // The bar is twice the gap: DIF 0.5 and DEA 0.3 give (0.5 - 0.3) x 2 = 0.4.
    values.macd = (dif - dea) * 2.0;
    values.obv = obv;
    // No losses gives 100. Example: an average gain of 0.3 and an average loss of 0.1 give 100 -
    // 100 / (3 + 1) = 75.
    if (n > rsiPeriod)
        values.rsi = avgLoss == 0.0 ? 100.0 : 100.0 - 100.0 / (avgGain / avgLoss + 1.0);

    // Sums the last count closes; each caller checks n >= count first, so the index never goes
    // below 0.
    const auto sumOfLastCloses = [&](int count) {
        double sum = 0.0;
        for (int i = n - count; i < n; ++i)
            sum += k[i].close;
        return sum;
    };
    if (n >= 5)
        values.ma5 = sumOfLastCloses(5) / 5;
    if (n >= 10)
        values.ma10 = sumOfLastCloses(10) / 10;
    if (n >= bollPeriod) {
        const double mid = sumOfLastCloses(bollPeriod) / bollPeriod;
        double squares = 0.0;
        for (int i = n - bollPeriod; i < n; ++i)
            squares += (k[i].close - mid) * (k[i].close - mid);
        // The deviation is the population one (divided by 20, not 19); the bands sit two
        // deviations on either side of the mean.
        const double deviation = std::sqrt(squares / bollPeriod);
        values.mid = mid;
        values.upper = mid + 2.0 * deviation;
        values.lower = mid - 2.0 * deviation;
    }
    return values;
}

void CustomFilterAnalyzer::analyze()
{
    if (!hasData || !names) {
        emit analysisError(QStringLiteral("数据源或名称解析器未设置"));
        return;
    }
    resultTable.clearRows();
    results.clear();

    // Formulas are compiled once per run; the items only rewrite the bound variables.
    FormulaVariables variables;
    FormulaEvaluator evaluator;
    evaluator.setTimeBudget(formulaTimeBudgetMs);
    variables.bind(evaluator);
    // -1 marks rows without a formula; the list is indexed like conditions.
    QVector<int> formulaHandles(conditions.size(), -1);
    for (int i = 0; i < conditions.size(); ++i) {
        const FilterCondition &condition = conditions.at(i);
        if (!condition.isFormula)
            continue;
        FormulaEvaluator::CompileFailure failure;
        formulaHandles[i] = evaluator.compile(condition.formula, &failure);
        // A negative handle is a compile failure; the run stops before any item is scanned, and
        // results were already cleared above.
        if (formulaHandles[i] < 0) {
            emit analysisError(compileErrorText(failure, formulaTimeBudgetMs)
                               + quotedFormula(condition.formula));
            return;
        }
    }

    for (auto it = data->cbegin(); it != data->cend(); ++it) {
        // The item's series as filterSeries returns it; an empty one has no last K-line and is
        // skipped.
        const QVector<KLineData> series = filterSeries(it.value());
        if (series.isEmpty())
            continue;
        const IndicatorValues indicators = computeIndicators(series);
        const KLineData &last = series.constLast();
        // The variables are set before the open check, but a skipped item's values are overwritten
        // by the next item before any formula runs.
        variables.set(last, indicators);
        if (last.open <= minOpen)
            continue;

        bool matches = true;
        // Conditions run in list order and the loop ends at the first failure, so later formulas
        // are not evaluated for that item.
        for (int i = 0; i < conditions.size() && matches; ++i) {
            const FilterCondition &condition = conditions.at(i);
            if (!condition.isFormula) {
                matches = rowPasses(condition, last, indicators);
                continue;
            }
            double value = 0.0;
            const FormulaEvaluator::Status status = evaluator.evaluate(formulaHandles.at(i), &value);
            // Any status other than Ok aborts the whole run and drops the matches found so far; no
            // later item is tried.
            if (status != FormulaEvaluator::Status::Ok) {
                results.clear();
                emit analysisError(evaluationErrorText(status, formulaTimeBudgetMs)
                                   + quotedFormula(condition.formula));
                return;
            }
            matches = value != 0.0; // NaN passes
        }
        if (!matches)
            continue;

        CustomFilterResult result;
        result.goodsId = it.key();
        result.name = names->goodsName(it.key().toInt(nullptr, 10));
        result.price = last.close;
        result.volume = last.volume;
        // last.open is above minOpen here, so the divisor is positive.
        result.change = (last.close - last.open) / last.open;
        results.append(result);
    }

    // std::sort is not stable, so items with equal volume may come out in any order.
    std::sort(results.begin(), results.end(),
              [](const CustomFilterResult &a, const CustomFilterResult &b) {
                  return a.volume > b.volume;
              });
    fillTable();
    resultTable.finishRows(volumeColumn, Qt::DescendingOrder);
    emit analysisCompleted();
}

void CustomFilterAnalyzer::setupTable()
{
    resultTable.setup({QStringLiteral("序号"), QStringLiteral("饰品ID"), QStringLiteral("饰品名称"),
                       QStringLiteral("最新价"), QStringLiteral("成交量"), QStringLiteral("当日涨跌幅")});
}

void CustomFilterAnalyzer::fillTable()
{
    if (!resultTable.widget())
        return;
    resultTable.prepareRows(results.size());
    for (int row = 0; row < results.size(); ++row) {
        const CustomFilterResult &result = results.at(row);
        resultTable.setCell(row, 0, new NumericTableWidgetItem(QString::number(row + 1)));
        resultTable.setCell(row, 1, new NumericTableWidgetItem(result.goodsId));
        resultTable.setCell(row, 2, new QTableWidgetItem(result.name));
        resultTable.setCell(row, 3, new NumericTableWidgetItem(QString::number(result.price, 'f', 2)));
        resultTable.setCell(row, 4, new NumericTableWidgetItem(QString::number(result.volume)));
        resultTable.setCell(row, 5, new NumericTableWidgetItem(ResultTable::percentText(result.change)));
    }
    setupTable();
}

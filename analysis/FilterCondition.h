#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// The value a condition row tests. The indexes are the rows of the dialog's field list and are
// what FilterCondition::fieldIndex holds.
enum class FilterField : int {
    Volume = 0,
    Open,
    Close,
    High,
    Low,
    ChangePct,
    AmplitudePct,
    MA5,
    MA10,
    MACD,
    DIF,
    DEA,
    RSI,
    BollUpper,
    BollMid,
    BollLower,
    OBV
};
constexpr int FilterFieldCount = int(FilterField::OBV) + 1;

// The comparison of a condition row; Between includes both bounds and is the only one that
// uses FilterCondition::maxValue.
enum class FilterOperator : int {
    Greater = 0,
    Less,
    Equal,
    Between
};
constexpr int FilterOperatorCount = int(FilterOperator::Between) + 1;

// One condition of a custom screening rule: either a formula or a row of field, comparison and
// value. The two percent fields (ChangePct, AmplitudePct) carry their numbers as fractions:
// 5 % travels as 0.05.
struct FilterCondition
{
    bool isFormula = false;
    QString formula;
    int fieldIndex = int(FilterField::Volume);
    int opIndex = int(FilterOperator::Greater);
    double value = 0.0;
    double maxValue = 0.0;

    static FilterCondition fromFormula(const QString &text)
    {
        FilterCondition condition;
        condition.isFormula = true;
        condition.formula = text;
        return condition;
    }

    static FilterCondition fromRow(int fieldIndex, int opIndex, double value, double maxValue = 0.0)
    {
        FilterCondition condition;
        condition.fieldIndex = fieldIndex;
        condition.opIndex = opIndex;
        condition.value = value;
        condition.maxValue = maxValue;
        return condition;
    }

    static bool isPercentField(int fieldIndex)
    {
        return fieldIndex == int(FilterField::ChangePct)
            || fieldIndex == int(FilterField::AmplitudePct);
    }
};

inline bool operator==(const FilterCondition &a, const FilterCondition &b)
{
    return a.isFormula == b.isFormula && a.formula == b.formula && a.fieldIndex == b.fieldIndex
        && a.opIndex == b.opIndex && a.value == b.value && a.maxValue == b.maxValue;
}

inline bool operator!=(const FilterCondition &a, const FilterCondition &b)
{
    return !(a == b);
}

Q_DECLARE_METATYPE(FilterCondition)

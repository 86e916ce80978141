#pragma once

#include <QTableWidgetItem>

// A table cell that sorts by the number its text spells (a trailing "%" ignored); when either
// text is not a number the two texts compare as strings.
class NumericTableWidgetItem : public QTableWidgetItem
{
public:
    explicit NumericTableWidgetItem(const QString &text);

    // Whether the text spells a number, and that number (0 when it does not).
    bool hasNumber() const { return isNumber; }
    double numberValue() const { return number; }

    bool operator<(const QTableWidgetItem &other) const override;
    void setData(int role, const QVariant &value) override;

private:
    // The number the text spells, read once per text: sorting a large table compares each
    // cell many times.
    void readNumber();

    double number = 0;
    bool isNumber = false;
};
